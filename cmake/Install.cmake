# What an install puts in place, and the Debian package made from it (./scripts/package).
# One reverse-DNS id, on the About box's domain, names the desktop entry, the icon and the metainfo.
include(GNUInstallDirs)
set(KELVORN_ID org.example.kelvorn)
set(KELVORN_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(KELVORN_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

configure_file(${KELVORN_DATA_DIR}/${KELVORN_ID}.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${KELVORN_ID}.metainfo.xml
               @ONLY)
configure_file(${KELVORN_DATA_DIR}/kelvorn.1.in ${CMAKE_CURRENT_BINARY_DIR}/kelvorn.1 @ONLY)

install(TARGETS kelvorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KELVORN_DATA_DIR}/${KELVORN_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELVORN_DATA_DIR}/icons/kelvorn.svg DESTINATION ${KELVORN_ICON_DIR}/scalable/apps
        RENAME ${KELVORN_ID}.svg)
foreach(size 48 256)
  install(FILES ${KELVORN_DATA_DIR}/icons/kelvorn-${size}.png DESTINATION ${KELVORN_ICON_DIR}/${size}x${size}/apps
          RENAME ${KELVORN_ID}.png)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KELVORN_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelvorn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KELVORN_DATA_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvorn)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvorn)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorn)
set(CPACK_PACKAGE_VENDOR "The Kelvorn authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record poker tournaments and read back the results")
# CPack puts the summary above these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvorn records the poker tournaments you play and shows your results: buy-ins, gains, return on
investment, the share in the money, the hourly result and the finishing places, for all entries or
under filters. Kelvorn's data files keep one format, byte for byte, so a history of many
years opens as it was written.
Licence: GPL-3.0-or-later.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY kelvorn)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Kelvorn authors <authors@kelvorn.example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kelvorn.example.org/")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The zones of the summaries' stamps (ET with its summer time) come from the system's zone data.
set(CPACK_DEBIAN_PACKAGE_DEPENDS tzdata)
set(CPACK_STRIP_FILES ON)
include(CPack)
