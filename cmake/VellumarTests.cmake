# add_vellumar_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2): test files, registered once each.
#
# All the test files of one folder build one GoogleTest program, <folder>_tests (tests/shell gives
# shell_tests), whose cases are registered with CTest one by one under their own names: a folder
# costs one link and one listing of its cases, rather than one per file. `name` is an object library
# of the files, so a folder can still give them definitions or dependencies of their own
# (target_compile_definitions(name ...), add_dependencies(name ...)). The files of a folder share a
# program: what a file defines outside an anonymous namespace must not clash with its neighbours'.
function(add_vellumar_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    set(T_SOURCES ${name}.cpp)
  endif()
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PUBLIC vellumar_test_support ${T_LIBS} GTest::gtest)
  vellumar_warnings(${name})
  vellumar_test_program(program)
  target_link_libraries(${program} PRIVATE ${name})
endfunction()

# Sets `out` to the test program of the current folder, made on the first call.
function(vellumar_test_program out)
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(program ${folder}_tests)
  set(${out} ${program} PARENT_SCOPE)
  if(TARGET ${program})
    return()
  endif()
  add_executable(${program})
  target_link_libraries(${program} PRIVATE GTest::gtest_main)
  vellumar_warnings(${program})
  # A cross build cannot run its tests while building: they are listed when CTest runs, through
  # the emulator (wine for Windows).
  # Listing under wine on a loaded machine can take far longer than natively.
  if(CMAKE_CROSSCOMPILING)
    set(mode PRE_TEST)
    set(timeout 300)
  else()
    set(mode POST_BUILD)
    set(timeout 60)
  endif()
  gtest_discover_tests(${program} DISCOVERY_TIMEOUT ${timeout} DISCOVERY_MODE ${mode} PROPERTIES LABELS unit)
endfunction()
