find_package(GTest REQUIRED)
include(GoogleTest)

# kova_add_test(name SOURCES a.cpp ... LIBS kova_x ... LABELS slow server ...)
# Every test runs with the offscreen Qt platform and a private HOME/XDG root in the build folder.
# On Windows the program runs under CMAKE_CROSSCOMPILING_EMULATOR (wine), and
# WINDOWS_FILTER ("-Suite.Case:Suite2.*") leaves out the cases that need Linux.
# SERIAL runs the program's cases one at a time (they share something of the
# machine, such as the desktop's windows or the registry), beside other programs.
function(kova_add_test name)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT;WINDOWS_FILTER" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kova_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  kova_warnings(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # A private HOME and XDG folders per test program, so that nothing lands in the
  # real user's. They go through `env` as the test's launcher: a list in the
  # ENVIRONMENT property would be cut at its first ";" by test discovery.
  set(_home ${PROJECT_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${_home})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=offscreen;KOVA_SOURCE_DIR=${PROJECT_SOURCE_DIR};KOVA_BINARY_DIR=${PROJECT_BINARY_DIR};HOME=${_home};XDG_CONFIG_HOME=${_home}/.config;XDG_DATA_HOME=${_home}/.local/share;XDG_CACHE_HOME=${_home}/.cache;${CMAKE_CROSSCOMPILING_EMULATOR}")
  # An empty LABELS value would shift the property list (TIMEOUT became a label).
  set(_filtro)
  if(WIN32 AND T_WINDOWS_FILTER)
    set(_filtro TEST_FILTER "${T_WINDOWS_FILTER}")
  endif()
  set(_trava)
  if(T_SERIAL)
    set(_trava RESOURCE_LOCK ${name})
  endif()
  if(T_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${_filtro}
      PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ${_trava})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${_filtro}
      PROPERTIES TIMEOUT ${T_TIMEOUT} ${_trava})
  endif()
endfunction()
