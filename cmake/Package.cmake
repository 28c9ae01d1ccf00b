# `make package`: build/orvane-clients_<version>_amd64.deb with everything cmake --install puts
# under /usr. Dependencies come from the binaries (dpkg-shlibdeps, which finds the private
# runtime in lib/orvane-clients through the programs' $ORIGIN run path).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvane clients team")
set(CPACK_PACKAGE_CONTACT "${ORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client programs for the Orvane video-surveillance server")
set(CPACK_PACKAGE_DESCRIPTION
  "Programs that use the HTTP interface of the Orvane video-surveillance\n"
  "server: StateFlip switches a sensor's state from the command line,\n"
  "OrvaneDemo browses the server's objects and captures what they send,\n"
  "OrvaneVideo shows live video and plays archives back, LiveHost hosts\n"
  "the live-video control with sixteen video windows. orvane-sim is a\n"
  "simulated server with a demo site to try them against.\n"
  "Also the client library, as the CMake package OrvaneClient and the\n"
  "pkg-config module orvane-client.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What a program built against the installed library needs besides it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libxml2-dev, pkg-config | cmake")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants a copyright file and a compressed changelog in the package's documentation folder.
configure_file(${ORVANE_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${ORVANE_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)

# What lintian reports of the package that does not apply to it, each line with its reason.
install(FILES ${ORVANE_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME ${ORVANE_PACKAGE_NAME} COMPONENT Runtime)

include(CPack)
