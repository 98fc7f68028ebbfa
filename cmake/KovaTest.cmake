find_package(GTest REQUIRED)
include(GoogleTest)

# kova_add_test(name SOURCES a.cpp ... LIBS kova_x ... LABELS slow server ...)
# Every test runs with the offscreen Qt platform and a private temporary HOME/XDG root.
function(kova_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kova_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  kova_warnings(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KOVA_SOURCE_DIR=${PROJECT_SOURCE_DIR};KOVA_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
