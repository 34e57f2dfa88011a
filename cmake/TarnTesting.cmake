# Helpers for the test folders (tests/*/CMakeLists.txt).

# A Qt Test program on the Qt host, with the shared GUI session (tests/gui)
# and the embedded picture.
# tarn_qt_test_program(NAME [SOURCES file...] [LIBRARIES library...])
function(tarn_qt_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${name}.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE tarn_host tarn_forms tarn_passwords tarn_x_input Qt6::Test ${ARG_LIBRARIES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui ${PROJECT_SOURCE_DIR}/tests)
  tarn_embed_assets(${name})
endfunction()

# The same, run by ctest on the X server that scripts/test provides.
# tarn_gui_test(NAME [SOURCES ...] [LIBRARIES ...] [TIMEOUT seconds]
#               [LABELS label...] [ENVIRONMENT VAR=value...])
function(tarn_gui_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  tarn_qt_test_program(${name} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
  # Without a display or xdotool the test is skipped with the reason.
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/gui/needs_x.sh $<TARGET_FILE:${name}> -platform xcb)
  set(labels gui ${ARG_LABELS})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77)
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()
