# Two helpers that every folder of the project uses.
#
#   project_library(NAME <name> [DEPS <targets...>])
#     A library of every .cpp below the current folder (an interface library when there is
#     none). The repository root is the include root: #include "engine/core/any.h".
#
#   project_test(NAME <name> [DEPS <targets...>])
#     A GoogleTest executable of every .cpp below the current folder, registered with ctest.

set(PROJECT_ROOT_DIR "${CMAKE_SOURCE_DIR}")

function(project_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_ROOT_DIR}")
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE project_warnings)
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_ROOT_DIR}")
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(project_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main
                        project_warnings)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_ROOT_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "PROJECT_SOURCE_DIR=${PROJECT_ROOT_DIR}")
endfunction()
