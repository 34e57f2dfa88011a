# Helpers for the test folders (tests/*/CMakeLists.txt).

# The further checks of the full run (tests/stages): the other builds, the
# window tests under every other window manager, style, fuzzing, valgrind,
# packaging... Only the main build (the default preset) registers them; the
# builds they make register the main suite alone.
option(TARN_TEST_STAGES "Register the full run's further checks beside the main suite" OFF)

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

# The same, run by ctest on an X server of its own with a window manager
# (tests/gui/needs_x.sh starts it through scripts/with-x), so that ctest -j
# runs GUI tests side by side.
# tarn_gui_test(NAME [SOURCES ...] [LIBRARIES ...] [TIMEOUT seconds]
#               [LABELS label...] [ENVIRONMENT VAR=value...])
# Those labelled "window" concern what the window manager does: the full
# run repeats them under every other manager (tests/stages).
function(tarn_gui_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  tarn_qt_test_program(${name} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
  # Without Xvfb or xdotool the test is skipped with the reason.
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/gui/needs_x.sh $<TARGET_FILE:${name}> -platform xcb)
  set(labels gui ${ARG_LABELS})
  # The longer a test may take, the sooner it starts (COST): a fresh build
  # folder has no measured times.
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
                                          COST ${ARG_TIMEOUT})
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  # What tests/stages needs to repeat the test elsewhere: test properties
  # can be read only in the folder that made the test.
  set_property(GLOBAL APPEND PROPERTY TARN_GUI_TESTS ${name})
  set_property(GLOBAL PROPERTY TARN_GUI_TEST_${name}_LABELS "${labels}")
  set_property(GLOBAL PROPERTY TARN_GUI_TEST_${name}_TIMEOUT ${ARG_TIMEOUT})
  set_property(GLOBAL PROPERTY TARN_GUI_TEST_${name}_ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()

# The tests made in FOLDER and in the folders below it, into VARIABLE.
function(tarn_tests_below folder variable)
  get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(below IN LISTS folders)
    tarn_tests_below(${below} more)
    list(APPEND tests ${more})
  endforeach()
  set(${variable} ${tests} PARENT_SCOPE)
endfunction()
