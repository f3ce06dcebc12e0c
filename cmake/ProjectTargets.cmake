# Two helpers that every folder of the project uses.
#
#   project_library(NAME <name> [DEPS <targets...>])
#     A library of every .cpp below the current folder, leaving out folders that are modules of
#     their own (an interface library when there is none). The repository root is the include
#     root: #include "engine/core/any.h".
#
#   project_test(NAME <name> [DEPS <targets...>])
#     A GoogleTest executable of every .cpp below the current folder, registered with ctest.
#
#   project_link(<target> <PUBLIC|PRIVATE> <targets...>)
#     Links the targets; the project's own libraries are linked whole, so that the units that
#     only register types with the registry are kept. A project library must be defined before
#     the targets that link it (PROJECT_MODULES lists the folders lowest first).

set(PROJECT_ROOT_DIR "${CMAKE_SOURCE_DIR}")

function(project_link target scope)
  # A library that another of the list already brings is left out: an archive linked whole
  # twice would define its symbols twice.
  set(closure)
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
  endforeach()
  set(deps)
  set(own)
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
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_ROOT_DIR}")
    project_link(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(project_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  project_sources(sources)
  add_executable(${ARG_NAME} ${sources})
  project_link(${ARG_NAME} PRIVATE ${ARG_DEPS})
  target_link_libraries(${ARG_NAME} PRIVATE GTest::gmock GTest::gtest_main project_warnings)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_ROOT_DIR}")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "PROJECT_SOURCE_DIR=${PROJECT_ROOT_DIR}")
endfunction()
