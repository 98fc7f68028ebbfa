# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the -posix
# compilers, for std::thread). KOVA_MINGW_PREFIXES lists the prefixes of the
# libraries that scripts/build-windows.sh cross-built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KOVA_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVA_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOVA_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${KOVA_MINGW_HOST}-windres)
set(CMAKE_AR ${KOVA_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KOVA_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

# Test programs run under Wine (scripts/test-windows.sh prepares its prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Passed on to try_compile projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOVA_MINGW_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${KOVA_MINGW_HOST} ${KOVA_MINGW_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
