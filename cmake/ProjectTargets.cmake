# Two helpers that every folder of the project uses.
#
#   project_library(NAME <name> [DEPS <targets...>])
#     A library of every .cpp below the current folder, leaving out folders that are modules of
#     their own (an interface library when there is none). The repository root is the include
#     root: #include "engine/core/any.h".
#
#   project_test(NAME <name> [DEPS <targets...>])
#     A GoogleTest executable of every .cpp below the current folder, registered with ctest.
#     Every test shares one precompiled header of gtest and gmock.
#
#   project_link(<target> <PUBLIC|PRIVATE> <targets...>)
#     Links the targets; the project's own libraries are linked whole, so that the units that
#     only register types with the registry are kept. A project library must be defined before
#     the targets that link it (PROJECT_MODULES lists the folders lowest first).
#
#   project_write_layers(<file>)
#     Writes every target that went through project_link, one a line, for scripts/check-layers:
#     name, kind (library, test or program), the folder it owns ("-" for a program), the project
#     libraries it names, every project library it links directly or through them, and a
#     program's own sources; fields split by tabs, lists by spaces, paths from the root.
#
# Libraries and tests are unity builds when PROJECT_UNITY_BUILD is on (cmake/ProjectOptions.cmake).

set(PROJECT_ROOT_DIR "${CMAKE_SOURCE_DIR}")

function(project_unity_build target)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${PROJECT_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${PROJECT_UNITY_BATCH_SIZE})
endfunction()

# The precompiled header of gtest and gmock, made once and reused by every test target. It is
# compiled with the same options as the tests; definitions that a test adds do not touch it.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/project_test_pch.cpp"
     CONTENT "// The unit that makes the tests' precompiled header.\n")
add_library(project_test_pch OBJECT "${CMAKE_BINARY_DIR}/project_test_pch.cpp")
target_link_libraries(project_test_pch PRIVATE GTest::gmock GTest::gtest project_warnings)
target_precompile_headers(project_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

function(project_link target scope)
  # A library that another of the list already brings is left out: an archive linked whole
  # twice would define its symbols twice.
  get_property(closure TARGET ${target} PROPERTY PROJECT_CLOSURE)
  set(own)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "::")  # third-party targets are namespaced (box2d::box2d)
      continue()
    endif()
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${target} links ${dep}, which is not defined yet: the folder of ${dep} "
                          "must come before the one of ${target} in PROJECT_MODULES")
    endif()
    get_property(below TARGET ${dep} PROPERTY PROJECT_CLOSURE)
    list(APPEND closure ${below})
    list(APPEND own ${dep})
  endforeach()
  set(deps)
  foreach(dep IN LISTS ARGN)
    if(dep IN_LIST closure)
      continue()
    endif()
    set(type)
    if(NOT dep MATCHES "::")
      get_target_property(type ${dep} TYPE)
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND deps "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()  # third-party targets and header-only modules
      list(APPEND deps ${dep})
    endif()
  endforeach()
  list(APPEND closure ${own})
  list(REMOVE_DUPLICATES closure)
  target_link_libraries(${target} ${scope} ${deps})
  set_property(TARGET ${target} PROPERTY PROJECT_CLOSURE ${closure})
  set_property(TARGET ${target} APPEND PROPERTY PROJECT_DEPS ${own})
  get_property(known GLOBAL PROPERTY PROJECT_TARGETS)
  if(NOT target IN_LIST known)
    set_property(GLOBAL APPEND PROPERTY PROJECT_TARGETS ${target})
  endif()
endfunction()

# Every .cpp below the current folder, except below a folder that has a CMakeLists.txt of its own.
function(project_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  set(kept)
  foreach(source IN LISTS sources)
    set(keep ON)
    foreach(list_file IN LISTS nested)
      get_filename_component(folder "${list_file}" DIRECTORY)
      string(FIND "${source}" "${folder}/" at)
      if(at EQUAL 0)
        set(keep OFF)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(project_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  project_sources(sources)
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_ROOT_DIR}")
    project_link(${ARG_NAME} PUBLIC ${ARG_DEPS})
    target_link_libraries(${ARG_NAME} PRIVATE project_warnings)
    project_unity_build(${ARG_NAME})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_ROOT_DIR}")
    project_link(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
  set_target_properties(${ARG_NAME} PROPERTIES PROJECT_KIND library
                                               PROJECT_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

function(project_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  project_sources(sources)
  add_executable(${ARG_NAME} ${sources})
  project_link(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_link_libraries(${ARG_NAME} PRIVATE GTest::gmock GTest::gtest_main project_warnings)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_ROOT_DIR}")
  target_precompile_headers(${ARG_NAME} REUSE_FROM project_test_pch)
  set_target_properties(${ARG_NAME} PROPERTIES PROJECT_KIND test
                                               PROJECT_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}")
  project_unity_build(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "PROJECT_SOURCE_DIR=${PROJECT_ROOT_DIR}")
endfunction()

function(project_write_layers file)
  get_property(targets GLOBAL PROPERTY PROJECT_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_property(kind TARGET ${target} PROPERTY PROJECT_KIND)
    get_property(folder TARGET ${target} PROPERTY PROJECT_FOLDER)
    get_property(deps TARGET ${target} PROPERTY PROJECT_DEPS)
    get_property(closure TARGET ${target} PROPERTY PROJECT_CLOSURE)
    set(sources)
    if(folder)
      file(RELATIVE_PATH folder "${PROJECT_ROOT_DIR}" "${folder}")
    else()
      set(kind program)
      set(folder "-")
      get_target_property(dir ${target} SOURCE_DIR)
      get_target_property(listed ${target} SOURCES)
      foreach(source IN LISTS listed)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${dir}")
        file(RELATIVE_PATH source "${PROJECT_ROOT_DIR}" "${source}")
        list(APPEND sources ${source})
      endforeach()
    endif()
    list(JOIN deps " " deps)
    list(JOIN closure " " closure)
    list(JOIN sources " " sources)
    string(APPEND text "${target}\t${kind}\t${folder}\t${deps}\t${closure}\t${sources}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
