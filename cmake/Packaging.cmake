# The Windows distribution: a zip with the plug-in, the README and, in a
# folder of its own, the simulated sensor. Make it with
#   cpack --config <build>/CPackConfig.cmake   (or cmake --build <build> --target package)
#
# The simulated sensor carries the real driver's file name (rsnrpz_32.dll,
# or rsnrpz_64.dll for 64-bit Windows); kept apart and labelled, it cannot
# be shipped in the driver's place by mistake.

if(WIN32)
    set(POWERMETER_SIMULATED_DRIVER_FOLDER simulated-driver)

    install(FILES $<TARGET_FILE:RohdeSchwarzNRPZ> DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
    # powermeter goes where the plug-in goes, so that a bench user can check
    # the plug-in and the real sensor right where they installed them.
    install(FILES $<TARGET_FILE:powermeter> DESTINATION tools)
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/POWERMETER.txt
"powermeter.exe tries RohdeSchwarzNRPZ.dll and the sensor from the command
line. It loads the plug-in from the folder above tools unless --plugin names
another; run it from the folder the zip unpacks to. The plug-in needs the
NRP-Z driver, ${RSNRPZ_DRIVER_FILE}: installed by Rohde & Schwarz, or put
beside RohdeSchwarzNRPZ.dll.

Is everything in place, and does the sensor answer?

    tools\\powermeter.exe check RohdeSchwarzNRPZ.dll --live

  lists the fourteen entry points, the driver file the plug-in loaded, what
  the plug-in answers, and with --live sets the sensor up and takes three
  readings. Exit code 0 means all is well.

Take readings:

    tools\\powermeter.exe read -n 10
    tools\\powermeter.exe read --continuous --format csv -o run.csv
    tools\\powermeter.exe watch

  The plug-in's own lines (Error: ...) are shown as \"plugin: ...\" on the
  screen, never in the data. Ctrl-C stops a run after the reading in
  progress; powermeter.exe --help lists everything.
")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/POWERMETER.txt DESTINATION tools)
    install(FILES $<TARGET_FILE:simulated_sensor> DESTINATION ${POWERMETER_SIMULATED_DRIVER_FOLDER})
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/SIMULATED-DRIVER.txt
"This ${RSNRPZ_DRIVER_FILE} is a SIMULATED NRP-Z11 sensor, not the Rohde & Schwarz
driver. It lets you try RohdeSchwarzNRPZ.dll without hardware: copy it
beside the host program (the .exe) that loads the plug-in.

To measure with a real sensor, install the NRP-Z driver from Rohde & Schwarz
and use its ${RSNRPZ_DRIVER_FILE} instead. Never ship this file in its place.

The simulation is set through environment variables read when the sensor is
opened: RSNRPZ_SIM_LEVEL_DBM (default -20), RSNRPZ_SIM_NOISE_DB (0.02),
RSNRPZ_SIM_SEED, RSNRPZ_SIM_ABSENT=1, RSNRPZ_SIM_REMOVE_AFTER=<readings>,
RSNRPZ_SIM_BACK_AFTER_MS=<ms>, RSNRPZ_SIM_APERTURE_MS (20),
RSNRPZ_SIM_TRACE=<file of levels to replay>.
")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/SIMULATED-DRIVER.txt
        DESTINATION ${POWERMETER_SIMULATED_DRIVER_FOLDER})

    install(FILES $<TARGET_FILE:rsnrpz_tracer> DESTINATION tracer)
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/TRACER.txt
"This ${RSNRPZ_DRIVER_FILE} is the TRACER, not the Rohde & Schwarz driver. Put in
the driver's place, it loads the real driver, passes every call on unchanged
and writes one line per call (operation, arguments, results, status, time
taken) to a file.

Copy it beside the host program's .exe (for tools\\powermeter.exe: beside
RohdeSchwarzNRPZ.dll), then name the real driver and the trace file:

    set RSNRPZ_TRACE_DRIVER=C:\\Windows\\System32\\${RSNRPZ_DRIVER_FILE}
    set RSNRPZ_TRACE_FILE=nrpz-trace.jsonl

(For rsnrpz_32.dll on 64-bit Windows the driver is in C:\\Windows\\SysWOW64.)
Without RSNRPZ_TRACE_DRIVER every call fails and the plug-in says why.
Sum the trace up with

    tools\\powermeter.exe trace nrpz-trace.jsonl

Remove the copy when done: the trace file grows with every call.
")
    install(FILES ${PROJECT_BINARY_DIR}/packaging/TRACER.txt DESTINATION tracer)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME RohdeSchwarzNRPZ)
    set(CPACK_PACKAGE_VENDOR "PowerMeterNRPZ project")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_PACKAGE_FILE_NAME RohdeSchwarzNRPZ-${PROJECT_VERSION}-win64)
    else()
        set(CPACK_PACKAGE_FILE_NAME RohdeSchwarzNRPZ-${PROJECT_VERSION}-win32)
    endif()
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
endif()
