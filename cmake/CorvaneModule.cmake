# corvane_warnings(<target>...)
# The warnings every target of the project is built with. -Wshadow because a
# local that hides a member or an outer variable has bitten us before.
function(corvane_warnings)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  endforeach()
endfunction()

# corvane_module(<name> [DEPS <targets>...])
# Builds every .cpp of the current folder into the static library corvane_<name>,
# except the files named after EXCLUDE.
function(corvane_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(skip ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skip})
  endforeach()
  if(sources)
    add_library(corvane_${name} STATIC ${sources})
    corvane_warnings(corvane_${name})
    set(scope PUBLIC)
  else()
    # A module whose first sources are still being written: headers only.
    add_library(corvane_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(corvane_${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(corvane_${name} ${scope} ${ARG_DEPS})
endfunction()

# corvane_test(<name> DEPS <targets>...)
# One test program per folder of tests/, registered with CTest case by case.
function(corvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name}_tests ${sources})
  corvane_warnings(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} corvane_test_support GTest::gtest GTest::gtest_main)
  # Prints keep journals: the tests' go into the build tree, not the home folder.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state")
endfunction()
