# The Linux install and its Debian package. Make them with
#   cmake --install <build> [--prefix /usr/local]      or
#   cmake --workflow --preset package-deb   (from a fresh clone: configure, build, pack)
#
# powermeter finds its plug-in beside its own resolved path, and the plug-in
# finds its driver beside itself (RUNPATH $ORIGIN): so the three live
# together in a private folder, lib/powermeter/, and bin/powermeter is a
# symbolic link to the program there. The simulated driver is the one
# installed; a real driver replaces lib/powermeter/librsnrpz_32.so.

include(GNUInstallDirs)
set(POWERMETER_INSTALL_DIR lib/powermeter)

install(TARGETS powermeter RohdeSchwarzNRPZ simulated_sensor
    RUNTIME DESTINATION ${POWERMETER_INSTALL_DIR}
    LIBRARY DESTINATION ${POWERMETER_INSTALL_DIR})
install(TARGETS rsnrpz_tracer LIBRARY DESTINATION ${POWERMETER_INSTALL_DIR}/tracer)
install(FILES ${PROJECT_SOURCE_DIR}/PowerMeter/RohdeSchwarzNRPZ/RohdeSchwarzNRPZ.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/RohdeSchwarzNRPZ)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK ../${POWERMETER_INSTALL_DIR}/powermeter ${PROJECT_BINARY_DIR}/packaging/powermeter SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/powermeter DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/powermeter.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME powermeter)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/powermeter)
install(FILES ${PROJECT_SOURCE_DIR}/docs/powermeter.md ${PROJECT_SOURCE_DIR}/docs/tracer.md
    ${PROJECT_SOURCE_DIR}/docs/run.png ${PROJECT_SOURCE_DIR}/docs/long-run.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/powermeter/docs)

# The man page: help2man from the built program's help, with the sections
# its help leaves out (each command's help, exit status, environment).
# (Not in sanitizer builds, whose programs are for the tests only.)
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT POWERMETER_SANITIZE)
    set(man_page ${PROJECT_BINARY_DIR}/packaging/powermeter.1)
    add_custom_command(OUTPUT ${man_page}
        COMMAND ${CMAKE_COMMAND} -DPOWERMETER=$<TARGET_FILE:powermeter> -DHELP2MAN=${HELP2MAN}
            -DVERSION=${PROJECT_VERSION} -DSECTIONS=${PROJECT_SOURCE_DIR}/packaging/linux/powermeter.h2m
            -DOUTPUT=${man_page} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS powermeter ${PROJECT_SOURCE_DIR}/packaging/linux/powermeter.h2m
            ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        COMMENT "Writing the man page powermeter.1"
        VERBATIM)
    add_custom_target(powermeter_man_page ALL DEPENDS ${man_page})
    # OPTIONAL: a build of a few targets (scripts/run.sh) installs without it.
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
elseif(NOT HELP2MAN)
    message(WARNING "help2man not found: the install and the package have no man page "
        "(apt-get install help2man, or bash scripts/install-deps.sh package)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME powermeter)
set(CPACK_PACKAGE_VENDOR "PowerMeterNRPZ project")
set(CPACK_PACKAGE_CONTACT "PowerMeterNRPZ project <powermeter@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Rohde & Schwarz NRP-Z11 power-meter plug-in and the powermeter command-line host")
set(CPACK_PACKAGE_DESCRIPTION
    "powermeter takes readings through the plug-in, logs them to CSV or JSON Lines, draws them as SVG charts and judges them against limits. A simulated sensor stands in for the maker's driver until a real one is put in its place; a tracing driver library records every driver call.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
