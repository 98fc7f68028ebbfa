# Warnings of our own code; errors in the project's scripts and CI (KOVA_WERROR),
# not in a user's build with another compiler.
function(kova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KOVA_WERROR}>:-Werror>)
  # g++ 12 takes std::string's own copies for overlapping ones once it inlines
  # them in optimised builds: a known false positive of that compiler.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
endfunction()

# A static library of one subsystem: every .cpp of the folder.
function(kova_subsystem name)
  cmake_parse_arguments(K "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(kova_${name} STATIC ${_src})
    target_include_directories(kova_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(kova_${name} PUBLIC ${K_DEPS})
    kova_warnings(kova_${name})
  else()
    add_library(kova_${name} INTERFACE)
    target_include_directories(kova_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
    target_link_libraries(kova_${name} INTERFACE ${K_DEPS})
  endif()
endfunction()
