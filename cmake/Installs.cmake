# What the install and the package take, and the way back.
#
# `installables` builds every file the install rules copy: the programs and
# the generated pages. scripts/run builds it, so the README's install and
# package steps work straight after it.
#
# `cmake --install` writes build/install_manifest.txt, but cpack installs
# through the same rules into its staging folder and overwrites that list
# with the package's paths (/usr/bin/tarn). So the last install rule keeps a
# record of its own, installed-files.txt, of the installs made onto this
# machine (no DESTDIR): every prefix installed to, until `uninstall`
# removes what it lists (cmake/Uninstall.cmake).
#
# Included once every folder's install rules exist: rules run in the order
# they were declared (policy CMP0082), so this one runs last.

add_custom_target(installables)
add_dependencies(installables tarn tarn-passwd compressed-docs)

set(TARN_INSTALL_RECORD ${PROJECT_BINARY_DIR}/installed-files.txt)
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(record \"${TARN_INSTALL_RECORD}\")
    set(files \${CMAKE_INSTALL_MANIFEST_FILES})
    if(EXISTS \"\${record}\")
      file(STRINGS \"\${record}\" earlier)
      list(PREPEND files \${earlier})
    endif()
    list(REMOVE_DUPLICATES files)
    list(JOIN files \"\\n\" text)
    file(WRITE \"\${record}\" \"\${text}\\n\")
  endif()")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${TARN_INSTALL_RECORD} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing what cmake --install put on this machine from this build folder"
  VERBATIM)
