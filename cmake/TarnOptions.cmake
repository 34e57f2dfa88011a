# Every build option of the project and the compiler flags that follow from
# them, in one place. CMakePresets.json names the usual combinations.

option(TARN_GUI "Build the Qt host, the programs and their GUI tests" ON)
# Warnings are errors in our own builds (scripts/test, CI, the sanitizer
# build) but not by default: a packager's compiler or flags may warn where
# ours do not, and that must not stop a release build.
option(TARN_WERROR "Treat compiler warnings as errors" OFF)
option(TARN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TARN_FUZZ "Build the registry's libFuzzer target (clang only)" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${TARN_WERROR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
# clang-tidy (scripts/lint) reads the compile commands.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra -Wpedantic)
if(TARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TARN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TARN_FUZZ needs clang: configure with CXX=clang++ or the fuzz preset")
endif()
