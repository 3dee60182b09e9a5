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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
