# The libraries that scripts/build-windows.sh cross-built (static, in the
# prefixes of KOVA_MINGW_PREFIXES), under the target names the Linux build's
# look-ups give them. Everything links statically: renovador.exe needs only
# Windows' own DLLs.
foreach(_prefixo ${KOVA_MINGW_PREFIXES})
  include_directories(SYSTEM ${_prefixo}/include)
endforeach()
add_link_options(-static)

# kova_biblioteca_windows(target LIBS a b ... SISTEMA x y ... DEFINICOES D ...)
function(kova_biblioteca_windows alvo)
  cmake_parse_arguments(B "" "" "LIBS;SISTEMA;DEFINICOES" ${ARGN})
  add_library(${alvo} INTERFACE IMPORTED GLOBAL)
  foreach(_lib ${B_LIBS})
    find_library(KOVA_LIB_${_lib} NAMES lib${_lib}.a REQUIRED)
    target_link_libraries(${alvo} INTERFACE ${KOVA_LIB_${_lib}})
  endforeach()
  target_link_libraries(${alvo} INTERFACE ${B_SISTEMA})
  target_compile_definitions(${alvo} INTERFACE ${B_DEFINICOES})
endfunction()

kova_biblioteca_windows(PkgConfig::CURL LIBS curl z SISTEMA ws2_32 crypt32 bcrypt secur32 iphlpapi
  DEFINICOES CURL_STATICLIB)
kova_biblioteca_windows(PkgConfig::PUGIXML LIBS pugixml)
kova_biblioteca_windows(PkgConfig::SODIUM LIBS sodium DEFINICOES SODIUM_STATIC)
kova_biblioteca_windows(LibArchive::LibArchive LIBS archive lzma z SISTEMA bcrypt DEFINICOES LIBARCHIVE_STATIC)
# The Firebird client is loaded at run time (src/platform/windows/cliente_firebird.cpp).
set(FBCLIENT_LIB "")
