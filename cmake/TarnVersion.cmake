# The one source of the version: project(VERSION) in the top CMakeLists.txt.
# The programs read it from a generated header, the man pages and the
# metainfo are generated from their .in files, and the tests are handed it.
#
# tarn_configure_versioned(INPUT OUTPUT): configure_file with @ONLY, where
# the input may use @PROJECT_VERSION@.
function(tarn_configure_versioned input output)
  configure_file(${input} ${output} @ONLY)
endfunction()

set(TARN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
tarn_configure_versioned(${PROJECT_SOURCE_DIR}/app/version.hpp.in ${TARN_GENERATED_DIR}/app/version.hpp)

# Links the generated header's folder into a target: #include "app/version.hpp".
add_library(tarn_version INTERFACE)
target_include_directories(tarn_version INTERFACE ${TARN_GENERATED_DIR})
