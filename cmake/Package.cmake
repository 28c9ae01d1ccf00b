# `make package`: three Debian packages in build/, one per install component (cmake/Install.cmake):
#   orvane-clients_<version>_<arch>.deb        the programs (Runtime)
#   liborvane-client-dev_<version>_<arch>.deb  the client library for developers (Development)
#   orvane-sim_<version>_<arch>.deb            the simulated server (Simulator)
# The programs need neither of the others. Dependencies on shared libraries come from the binaries
# (dpkg-shlibdeps, which finds the private runtime in lib/orvane-clients through the programs'
# $ORIGIN run path); the developers' package names what its headers and archive need by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Simulator)
set(CPACK_PACKAGE_NAME ${ORVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvane clients team")
set(CPACK_PACKAGE_CONTACT "${ORVANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# All three are built from one source tree, whose changelog they share.
set(CPACK_DEBIAN_PACKAGE_SOURCE ${ORVANE_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A package's description: a summary line, then paragraphs of lines joined as given. CPack would
# put one summary for the whole project before each of them, unless it is CPack's own default,
# which no package then shows.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
macro(orvane_package_description component summary)
  string(JOIN "" text ${ARGN})
  set(CPACK_DEBIAN_${component}_DESCRIPTION "${summary}\n${text}")
endmacro()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ORVANE_PACKAGE_NAME})
set(CPACK_DEBIAN_RUNTIME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION video)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The programs that write recordings load FFmpeg's libavformat when they first write (the media
# writer's FfmpegFunctions.cpp) instead of linking it, so no binary names it for dpkg-shlibdeps:
# its package, named after the major version the headers were built with, is named here.
string(REGEX MATCH "^[0-9]+" orvane_libavformat_major "${ORVANE_FFMPEG_libavformat_VERSION}")
if(NOT orvane_libavformat_major)
  message(FATAL_ERROR "libavformat's version is unknown: pkg-config gave \"${ORVANE_FFMPEG_libavformat_VERSION}\"")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libavformat${orvane_libavformat_major}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS ${ORVANE_SIM_PACKAGE_NAME})
orvane_package_description(RUNTIME "client programs for the Orvane video-surveillance server"
  "Programs that use the HTTP interface of the Orvane video-surveillance\n"
  "server: StateFlip switches a sensor's state from the command line,\n"
  "OrvaneDemo browses the server's objects and captures what they send,\n"
  "OrvaneVideo shows live video and plays archives back, LiveHost hosts\n"
  "the live-video control with sixteen video windows, and orvane-probe\n"
  "checks the video sources of a server for monitoring.\n"
  "The simulated server to try them against is in the package orvane-sim.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ORVANE_DEV_PACKAGE_NAME})
set(CPACK_DEBIAN_DEVELOPMENT_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static archive parses XML with libxml2 and runs its threads with the C library's; the
# headers need nothing but the standard library.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libxml2-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake | pkg-config")
orvane_package_description(DEVELOPMENT "client library for the Orvane video-surveillance server (development)"
  "A static C++ library for the HTTP interface of the Orvane\n"
  "video-surveillance server: request addresses and escaping, an HTTP\n"
  "client with time-outs, the object tree document and its walks, the\n"
  "search for video sources with their states, archive ranges and the\n"
  "sensor switch.\n"
  ".\n"
  "This package holds the headers, the static library, the CMake package\n"
  "OrvaneClient and the pkg-config module orvane-client, and an example\n"
  "program that lists a server's video sources.")

set(CPACK_DEBIAN_SIMULATOR_PACKAGE_NAME ${ORVANE_SIM_PACKAGE_NAME})
set(CPACK_DEBIAN_SIMULATOR_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_SECTION video)
set(CPACK_DEBIAN_SIMULATOR_PACKAGE_SHLIBDEPS ON)
orvane_package_description(SIMULATOR "simulated Orvane video-surveillance server for trying clients out"
  "orvane-sim serves the HTTP interface of the Orvane video-surveillance\n"
  "server from a built-in demo site or a site file: the object tree,\n"
  "configuration documents, live JPEG and compressed frames, motion\n"
  "zones, archive ranges and archive frames, with faults injected on\n"
  "request. The client programs of orvane-clients and programs built on\n"
  "liborvane-client-dev can be tried against it without a real server.")

# Debian wants a copyright file and a compressed changelog in each package's documentation folder.
# The changelog is the source's, the same in every package. What lintian reports of the programs'
# package that does not apply to it is overridden, each line with its reason.
configure_file(${ORVANE_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
foreach(package IN ITEMS Runtime:${ORVANE_PACKAGE_NAME}:${CMAKE_INSTALL_DOCDIR}
                         Development:${ORVANE_DEV_PACKAGE_NAME}:${ORVANE_DEV_DOCDIR}
                         Simulator:${ORVANE_SIM_PACKAGE_NAME}:${ORVANE_SIM_DOCDIR})
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  list(GET package 2 docdir)
  install(FILES ${ORVANE_PACKAGING_DIR}/${name}.copyright DESTINATION ${docdir} RENAME copyright
    COMPONENT ${component})
  install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${docdir} COMPONENT ${component})
endforeach()
install(FILES ${ORVANE_PACKAGING_DIR}/${ORVANE_PACKAGE_NAME}.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ORVANE_PACKAGE_NAME} COMPONENT Runtime)

include(CPack)
