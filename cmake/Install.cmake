# What `cmake --install` puts under the prefix, by install component (and so by package,
# cmake/Package.cmake):
#   Runtime (orvane-clients, the programs)
#     bin/                                the programs
#     lib/orvane-clients/                 the COM-like runtime shared by LiveHost and its control
#     lib/orvane-clients/controls/        the live-video control and its registration
#     share/applications/, share/icons/hicolor/scalable/apps/, share/metainfo/   menu entries
#     share/man/man1/                     manual pages, compressed as Debian wants them
#     share/doc/orvane-clients/           the READMEs (in their folders, so their links work)
#   Development (liborvane-client-dev, the client library for other programs)
#     lib/<multiarch>/ (its cmake/OrvaneClient/ and pkgconfig/), include/orvane/
#     share/doc/liborvane-client-dev/examples/   the example consumer
#   Simulator (orvane-sim, the simulated server)
#     bin/orvane-sim, share/man/man1/orvane-sim.1.gz, share/doc/orvane-sim/
# Nothing installed refers back to the build tree: LiveHost finds its control and the runtime
# through paths relative to itself ($ORIGIN), wherever the tree is unpacked.
include(CMakePackageConfigHelpers)

# The release: its date goes into the AppStream metadata and the package's changelog.
set(ORVANE_RELEASE_DATE 2026-12-17)
set(ORVANE_RELEASE_DATE_RFC2822 "Thu, 17 Dec 2026 12:00:00 +0000")
set(ORVANE_MAINTAINER "Orvane clients team <clients@orvane.org>")
set(ORVANE_APP_ID_PREFIX org.orvane)
set(ORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# One program into bin/, with its manual page (source path relative to the top folder) and, for
# a window program, its menu entry, icon and AppStream metadata from packaging/ (named
# org.orvane.<target>.*). Everything goes to the install component COMPONENT, Runtime unless
# told.
function(orvane_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "MENU_ENTRY" "MANPAGE;COMPONENT" "")
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Runtime)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_COMPONENT})
  if(arg_MANPAGE)
    get_filename_component(page ${arg_MANPAGE} NAME)
    set(copy ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${arg_MANPAGE} ${copy}
      COMMAND gzip -9nf ${copy}
      DEPENDS ${PROJECT_SOURCE_DIR}/${arg_MANPAGE}
      VERBATIM)
    add_custom_target(manpage_${page} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_MENU_ENTRY)
    set(id ${ORVANE_APP_ID_PREFIX}.${target})
    install(FILES ${ORVANE_PACKAGING_DIR}/${id}.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${arg_COMPONENT})
    install(FILES ${ORVANE_PACKAGING_DIR}/icons/${id}.svg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${arg_COMPONENT})
    configure_file(${ORVANE_PACKAGING_DIR}/${id}.metainfo.xml.in
      ${CMAKE_BINARY_DIR}/metainfo/${id}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/metainfo/${id}.metainfo.xml
      DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${arg_COMPONENT})
  endif()
endfunction()

orvane_install_program(StateFlip MANPAGE stateflip/StateFlip.1)
orvane_install_program(orvane-sim MANPAGE orvanesim/orvane-sim.1 COMPONENT Simulator)
orvane_install_program(OrvaneDemo MANPAGE orvanedemo/OrvaneDemo.1 MENU_ENTRY)
orvane_install_program(OrvaneVideo MANPAGE orvanevideo/OrvaneVideo.1 MENU_ENTRY)
orvane_install_program(LiveHost MANPAGE livehost/LiveHost.1 MENU_ENTRY)
orvane_install_program(orvane-probe MANPAGE orvaneprobe/orvane-probe.1)
orvane_install_program(orvane-export MANPAGE orvaneexport/orvane-export.1)

# LiveHost and its control share the runtime in lib/orvane-clients/; the control's registration
# file is written beside the control's library at build time.
file(RELATIVE_PATH orvane_private_from_bindir /${CMAKE_INSTALL_BINDIR} /${ORVANE_PRIVATE_LIBDIR})
set_target_properties(LiveHost PROPERTIES INSTALL_RPATH "$ORIGIN/${orvane_private_from_bindir}")
set_target_properties(orvane_livevideoax PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(TARGETS orvane_com LIBRARY DESTINATION ${ORVANE_PRIVATE_LIBDIR} COMPONENT Runtime)
install(TARGETS orvane_livevideoax LIBRARY DESTINATION ${ORVANE_CONTROLS_SUBDIR} COMPONENT Runtime)
get_target_property(orvane_registration orvane_livevideoax ORVANE_REGISTRATION_FILE)
install(FILES ${orvane_registration} DESTINATION ${ORVANE_CONTROLS_SUBDIR} COMPONENT Runtime)

# Documentation.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
foreach(dir orvanedemo orvanevideo livewall)
  install(FILES ${dir}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/${dir} COMPONENT Runtime)
endforeach()
install(FILES orvanesim/README.md DESTINATION ${ORVANE_SIM_DOCDIR} COMPONENT Simulator)
# The example consumer, as it is in the source tree: it builds against the installed library.
install(DIRECTORY examples/objecttree DESTINATION ${ORVANE_DEV_DOCDIR}/examples COMPONENT Development)

# The client library for other programs: find_package(OrvaneClient) gives OrvaneClient::common;
# pkg-config knows it as orvane-client. Both find everything relative to where they lie.
set(ORVANE_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvaneClient)
install(TARGETS orvane_common EXPORT OrvaneClientTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
# CMake strips programs and shared objects only; `cmake --install --strip` (and so the package)
# strips the archive as Debian's own packages are, of its debug information, which is most of
# its size.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --remove-section=.note
      --enable-deterministic-archives
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:orvane_common>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT Development)
install(DIRECTORY common/include/orvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.h")
install(EXPORT OrvaneClientTargets NAMESPACE OrvaneClient:: DESTINATION ${ORVANE_CMAKE_PACKAGE_DIR}
  COMPONENT Development)
configure_package_config_file(cmake/OrvaneClientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvaneClientConfig.cmake INSTALL_DESTINATION ${ORVANE_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvaneClientConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvaneClientConfig.cmake ${CMAKE_BINARY_DIR}/OrvaneClientConfigVersion.cmake
  DESTINATION ${ORVANE_CMAKE_PACKAGE_DIR} COMPONENT Development)
file(RELATIVE_PATH ORVANE_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ORVANE_PC_TO_PREFIX "${ORVANE_PC_TO_PREFIX}")
configure_file(cmake/orvane-client.pc.in ${CMAKE_BINARY_DIR}/orvane-client.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvane-client.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# orvane-probe as a service: its systemd unit where packages put units (whatever the prefix),
# and with the documentation its README, an example of its modules, the example Prometheus job
# and the alert rules with their tests.
install(FILES orvaneprobe/orvane-probe.service DESTINATION lib/systemd/system COMPONENT Runtime)
install(FILES orvaneprobe/README.md orvaneprobe/probe.yml orvaneprobe/prometheus/prometheus.yml
              orvaneprobe/prometheus/orvane-rules.yml orvaneprobe/prometheus/orvane-rules.test.yml
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/orvaneprobe COMPONENT Runtime)
