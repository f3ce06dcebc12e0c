# Two helpers that every folder of the project uses.
#
#   project_library(NAME <name> [DEPS <targets...>])
#     A library of every .cpp below the current folder (an interface library when there is
#     none). The repository root is the include root: #include "engine/core/any.h".
#
#   project_test(NAME <name> [DEPS <targets...>])
#     A GoogleTest executable of every .cpp below the current folder, registered with ctest.
#
#   project_link(<target> <PUBLIC|PRIVATE> <targets...>)
#     Links the targets; the project's own libraries are linked whole, so that the units that
#     only register types with the registry are kept.
#
#   project_fuzz_deps(<harness> <targets...>)
#     The fuzz harness fuzz/harness_<harness>.cpp (its replay and fuzz programs) also links the
#     targets. Called beside the code the harness reads; the link is made once every folder,
#     fuzz/ included, has been added.

set(PROJECT_ROOT_DIR "${CMAKE_SOURCE_DIR}")

function(project_link target scope)
  # A library that another of the list already brings is left out: an archive linked whole
  # twice would define its symbols twice.
  set(closure)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      get_property(below TARGET ${dep} PROPERTY PROJECT_CLOSURE)
      list(APPEND closure ${below})
    endif()
  endforeach()
  set(deps)
  set(own)
  foreach(dep IN LISTS ARGN)
    if(dep IN_LIST closure)
      continue()
    elseif(NOT dep MATCHES "::")  # third-party targets are namespaced (box2d::box2d)
      list(APPEND deps "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      list(APPEND deps ${dep})
    endif()
  endforeach()
  foreach(dep IN LISTS ARGN)
    if(NOT dep MATCHES "::")
      list(APPEND own ${dep})
    endif()
  endforeach()
  list(APPEND closure ${own})
  list(REMOVE_DUPLICATES closure)
  target_link_libraries(${target} ${scope} ${deps})
  set_property(TARGET ${target} PROPERTY PROJECT_CLOSURE ${closure})
endfunction()

function(project_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_ROOT_DIR}")
    project_link(${ARG_NAME} PUBLIC ${ARG_DEPS})
    target_link_libraries(${ARG_NAME} PRIVATE project_warnings)
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_ROOT_DIR}")
    project_link(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(project_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${ARG_NAME} ${sources})
  project_link(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_link_libraries(${ARG_NAME} PRIVATE GTest::gmock GTest::gtest_main project_warnings)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_ROOT_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "PROJECT_SOURCE_DIR=${PROJECT_ROOT_DIR}")
endfunction()

function(project_fuzz_deps harness)
  # A deferred call reads its arguments when it runs: write their values in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
                                             CALL _project_fuzz_link ${harness} ${ARGN})")
endfunction()

function(_project_fuzz_link harness)
  foreach(program replay_${harness} fuzz_${harness})
    if(TARGET ${program})
      project_link(${program} PRIVATE ${ARGN})
    endif()
  endforeach()
endfunction()
