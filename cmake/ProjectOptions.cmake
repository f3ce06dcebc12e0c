# Compiler settings shared by every target of the project.

option(PROJECT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# With clang: the libraries that the fuzz harnesses reach carry libFuzzer's coverage hooks, and
# fuzz/ makes the fuzz_<name> programs.
option(PROJECT_FUZZ "Build the libFuzzer programs over instrumented libraries (clang)" OFF)
# The sources of each library and test are compiled a batch at a time, one unit per batch: the
# headers they share are read once per batch. File-local names must then differ between the
# files of one target.
option(PROJECT_UNITY_BUILD "Compile the sources of each library and test in batches" ON)
set(PROJECT_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")

# Flags for the project's own code only (third-party headers are included as system headers).
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wno-unused-parameter
  # GCC 12 reports false positives inside std::string's copies (concatenation, assignment) at
  # -O3, the more so in the larger units of a unity build; clang's build keeps its own checks.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow>
  $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overread>
  $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds>
  # In a unity build a source is read as an included file, where GCC reports a type that uses
  # the unnamed namespace of its own source as if it were in a header.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

add_compile_options(-ffp-contract=off)

if(PROJECT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang 14 cannot emit the function-type check into coroutines ("Cannot represent a
    # difference across sections"); GCC has no such check either.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

if(PROJECT_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PROJECT_FUZZ needs clang (libFuzzer)")
endif()
