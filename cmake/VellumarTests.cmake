# add_vellumar_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2): one GoogleTest executable, its cases
# registered with CTest one by one.
function(add_vellumar_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    set(T_SOURCES ${name}.cpp)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vellumar_test_support ${T_LIBS} GTest::gtest_main)
  vellumar_warnings(${name})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${timeout} DISCOVERY_MODE ${mode} PROPERTIES LABELS unit)
endfunction()
