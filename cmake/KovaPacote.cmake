# Debian packages (cpack -G DEB, see scripts/pacote.sh):
#   kova-renovador         renovadord under /usr/lib/kova-renovador with a link in /usr/sbin,
#                          the systemd unit (disabled), /etc/kova-renovador/renovador.ini, the manual
#   kova-renovador-janela  the window program and its desktop entry; depends on the first
# The programs find the packaged layout by their folder, KOVA_PASTA_PACOTE.
set(_pacote_fonte ${PROJECT_SOURCE_DIR}/cmake/pacote)
set(_pacote_bin ${PROJECT_BINARY_DIR}/pacote)
set(_doc share/doc)
file(MAKE_DIRECTORY ${_pacote_bin})

set(KOVA_PACOTE_MANTENEDOR "Quintara <suporte@quintara.com.br>" CACHE STRING "Maintainer of the Debian packages")
set(KOVA_PACOTE_REVISAO "1" CACHE STRING "Debian revision of the packages")
string(REGEX REPLACE " <.*" "" KOVA_PACOTE_MANTENEDOR_NOME "${KOVA_PACOTE_MANTENEDOR}")
string(TIMESTAMP KOVA_PACOTE_ANO "%Y" UTC)
string(TIMESTAMP _pacote_data "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(KOVA_PACOTE_FONTE "https://www.quintara.com.br/")
set(KOVA_PACOTE_LICENCA "proprietary\n All rights reserved. Use, copying and distribution are permitted only under\n a licence from ${KOVA_PACOTE_MANTENEDOR_NOME}.")
configure_file(${_pacote_fonte}/copyright.in ${_pacote_bin}/copyright @ONLY)

# One changelog entry per build version; dpkg and lintian want it compressed.
foreach(_p kova-renovador kova-renovador-janela)
  file(WRITE ${_pacote_bin}/${_p}/changelog.Debian
       "${_p} (${PROJECT_VERSION}-${KOVA_PACOTE_REVISAO}) stable; urgency=medium\n\n"
       "  * Version ${PROJECT_VERSION} of the updater.\n\n"
       " -- ${KOVA_PACOTE_MANTENEDOR}  ${_pacote_data}\n")
  execute_process(COMMAND gzip -9nf ${_pacote_bin}/${_p}/changelog.Debian)
  install(FILES ${_pacote_bin}/${_p}/changelog.Debian.gz ${_pacote_bin}/copyright
          DESTINATION ${_doc}/${_p} COMPONENT ${_p})
endforeach()

# kova-renovador
install(TARGETS renovadord DESTINATION lib/kova-renovador COMPONENT kova-renovador)
file(CREATE_LINK ../lib/kova-renovador/renovadord ${_pacote_bin}/renovadord SYMBOLIC)
install(FILES ${_pacote_bin}/renovadord DESTINATION sbin COMPONENT kova-renovador)

add_custom_command(OUTPUT ${_pacote_bin}/download_kova8_sv.service
  COMMAND kova-unidade-pacote ${KOVA_PASTA_PACOTE}renovadord > ${_pacote_bin}/download_kova8_sv.service
  DEPENDS kova-unidade-pacote VERBATIM)
add_custom_target(kova_pacote_unidade ALL DEPENDS ${_pacote_bin}/download_kova8_sv.service)
install(FILES ${_pacote_bin}/download_kova8_sv.service DESTINATION /lib/systemd/system COMPONENT kova-renovador)

# The commented sample of every key when the tree has one, with the folder's section.
set(_exemplo ${PROJECT_SOURCE_DIR}/docs/renovador.ini.exemplo)
set(_ini ${_pacote_fonte}/renovador.ini)
if(EXISTS ${_exemplo})
  file(READ ${_exemplo} _texto)
  if(NOT _texto MATCHES "\\[INSTALACAO\\]")
    file(READ ${_pacote_fonte}/renovador.ini _instalacao)
    string(REGEX REPLACE "^.*(\\[INSTALACAO\\])" "\\1" _instalacao "${_instalacao}")
    string(APPEND _texto "\n${_instalacao}")
  endif()
  file(WRITE ${_pacote_bin}/renovador.ini "${_texto}")
  set(_ini ${_pacote_bin}/renovador.ini)
endif()
install(FILES ${_ini} DESTINATION /etc/kova-renovador PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT kova-renovador)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${_doc}/kova-renovador COMPONENT kova-renovador)

# The manual, when the tree builds it; renovadord(8) is the same page.
file(READ ${_pacote_fonte}/lintian-kova-renovador _lintian)
if(TARGET renovador_man)
  add_custom_command(OUTPUT ${_pacote_bin}/renovador.8.gz
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/renovador.8 > ${_pacote_bin}/renovador.8.gz
    DEPENDS renovador_man ${PROJECT_BINARY_DIR}/renovador.8 VERBATIM)
  add_custom_target(kova_pacote_manual ALL DEPENDS ${_pacote_bin}/renovador.8.gz)
  file(CREATE_LINK renovador.8.gz ${_pacote_bin}/renovadord.8.gz SYMBOLIC)
  install(FILES ${_pacote_bin}/renovador.8.gz ${_pacote_bin}/renovadord.8.gz DESTINATION share/man/man8
          COMPONENT kova-renovador)
else()
  string(APPEND _lintian "# This tree does not build the manual page yet (target renovador_man).\n"
         "kova-renovador: no-manual-page [usr/sbin/renovadord]\n")
endif()
file(WRITE ${_pacote_bin}/lintian/kova-renovador "${_lintian}")
install(FILES ${_pacote_bin}/lintian/kova-renovador DESTINATION share/lintian/overrides COMPONENT kova-renovador)

# kova-renovador-janela
if(TARGET renovador)
  install(TARGETS renovador DESTINATION lib/kova-renovador COMPONENT kova-renovador-janela)
  file(CREATE_LINK ../lib/kova-renovador/renovador ${_pacote_bin}/renovador SYMBOLIC)
  install(FILES ${_pacote_bin}/renovador DESTINATION bin COMPONENT kova-renovador-janela)
  install(FILES ${_pacote_fonte}/kova-renovador.desktop DESTINATION share/applications
          COMPONENT kova-renovador-janela)
  install(FILES ${_pacote_fonte}/lintian-kova-renovador-janela DESTINATION share/lintian/overrides
          RENAME kova-renovador-janela COMPONENT kova-renovador-janela)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kova-renovador)
set(CPACK_PACKAGE_VENDOR "${KOVA_PACOTE_MANTENEDOR_NOME}")
set(CPACK_PACKAGE_CONTACT "${KOVA_PACOTE_MANTENEDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kova-renovador)
if(TARGET renovador)
  list(APPEND CPACK_COMPONENTS_ALL kova-renovador-janela)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KOVA_PACOTE_REVISAO})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KOVA_PACOTE_FONTE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_KOVA-RENOVADOR_PACKAGE_NAME kova-renovador)
set(CPACK_COMPONENT_KOVA-RENOVADOR_DESCRIPTION "updater of the KOVA 8 suite, without a window
Checks the version catalog published for the KOVA 8 accounting suite,
downloads the modules that changed over HTTP or FTP (through a proxy when
needed), installs them into the suite's shared folder and stores every file
in the update database. It runs unattended on the weekly schedule kept in
KOVA.INI, as a systemd service.")
set(CPACK_DEBIAN_KOVA-RENOVADOR_PACKAGE_CONTROL_EXTRA
    "${_pacote_fonte}/conffiles;${_pacote_fonte}/postinst;${_pacote_fonte}/prerm;${_pacote_fonte}/postrm")

set(CPACK_DEBIAN_KOVA-RENOVADOR-JANELA_PACKAGE_NAME kova-renovador-janela)
set(CPACK_DEBIAN_KOVA-RENOVADOR-JANELA_PACKAGE_SECTION misc)
set(CPACK_COMPONENT_KOVA-RENOVADOR-JANELA_DEPENDS kova-renovador)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_KOVA-RENOVADOR-JANELA_DESCRIPTION "updater of the KOVA 8 suite, with its window
The window of the KOVA 8 suite's updater: the module list with the versions
published and installed, the download run with its progress, the schedule,
the download servers and the proxy, and the updater in the notification area.")
include(CPack)
