# Layering enforced by the build: each library puts only its own folder on
# the include path of what links it, so "forms/..." can be included only by
# code that links tarn_forms, and host/ cannot reach forms/ nor forms/ the
# host. Includes keep their folder prefix ("runtime/registry.hpp"): each
# library gets a folder in the build tree that holds one link, named after
# the source folder.
#
# tarn_public_folder(TARGET FOLDER)
function(tarn_public_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
