# The Windows distribution: a zip for Windows users. Make it with
#   cpack --preset win32 | win64   (or cmake --build <build> --target package)
#
# Its texts and guides are written for Windows (packaging/windows/*.in and
# docs/*.in: Windows paths and commands, the folders for this word size) with
# CRLF line ends, the chart picture goes into docs/ beside the guides, the
# plug-in's header into include/, and its binaries are stripped (the build
# keeps the full ones for debugging). From a fresh clone, one command makes it:
#   cmake --workflow --preset package-win32 | package-win64
#
# The simulated sensor and the tracer carry the real driver's file name
# (rsnrpz_32.dll, or rsnrpz_64.dll for 64-bit Windows); kept apart and
# labelled, they cannot be shipped in the driver's place by mistake.

if(WIN32)
    set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
    set(DRIVER_FILE ${RSNRPZ_DRIVER_FILE})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(WORD_SIZE 64)
        set(SYSTEM_FOLDER_SHORT "C:\\Windows\\System32")
        set(SYSTEM_FOLDER_BOTH "C:\\Windows\\System32")
        set(SYSTEM_FOLDER_TEXT "   C:\\Windows\\System32.")
        set(WOW64_NOTE "")
    else()
        # On 64-bit Windows, 32-bit DLLs live in SysWOW64; System32 is the
        # 64-bit folder there.
        set(WORD_SIZE 32)
        set(SYSTEM_FOLDER_SHORT "C:\\Windows\\SysWOW64")
        set(SYSTEM_FOLDER_BOTH "C:\\Windows\\SysWOW64 (C:\\Windows\\System32 on 32-bit Windows)")
        # Values keep their own line ends: CRLF written here.
        set(SYSTEM_FOLDER_TEXT "   C:\\Windows\\SysWOW64 on 64-bit Windows (the folder of 32-bit DLLs there),\r\n"
            "   or C:\\Windows\\System32 on 32-bit Windows.")
        string(CONCAT SYSTEM_FOLDER_TEXT ${SYSTEM_FOLDER_TEXT})
        set(WOW64_NOTE "\r\n(On 32-bit Windows the driver is C:\\Windows\\System32\\${RSNRPZ_DRIVER_FILE}.)\r\n")
    endif()

    # packaging_text(<name>): packaging/windows/<name>.in with CRLF line ends.
    function(packaging_text name)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/${name}.in ${packaging_dir}/${name}
            @ONLY NEWLINE_STYLE CRLF)
    endfunction()
    foreach(text README.txt POWERMETER.txt SIMULATED-DRIVER.txt TRACER.txt)
        packaging_text(${text})
    endforeach()

    # The guides written for Windows users (packaging/windows/docs), not the
    # Linux ones: cmd.exe commands, tools\powermeter.exe, this word size's folders.
    set(packaged_docs)
    foreach(doc powermeter.md tracer.md)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/docs/${doc}.in ${packaging_dir}/docs/${doc}
            @ONLY NEWLINE_STYLE CRLF)
        list(APPEND packaged_docs ${packaging_dir}/docs/${doc})
    endforeach()

    set(POWERMETER_SIMULATED_DRIVER_FOLDER simulated-driver)
    install(FILES $<TARGET_FILE:RohdeSchwarzNRPZ> ${packaging_dir}/README.txt DESTINATION .)
    install(FILES ${packaged_docs} ${PROJECT_SOURCE_DIR}/docs/run.png DESTINATION docs)
    # For people writing a host of their own.
    install(FILES ${PROJECT_SOURCE_DIR}/PowerMeter/RohdeSchwarzNRPZ/RohdeSchwarzNRPZ.h DESTINATION include)
    # powermeter goes where the plug-in goes, so that a bench user can check
    # the plug-in and the real sensor right where they installed them.
    install(FILES $<TARGET_FILE:powermeter> ${packaging_dir}/POWERMETER.txt DESTINATION tools)
    install(FILES $<TARGET_FILE:simulated_sensor> ${packaging_dir}/SIMULATED-DRIVER.txt
        DESTINATION ${POWERMETER_SIMULATED_DRIVER_FOLDER})
    install(FILES $<TARGET_FILE:rsnrpz_tracer> ${packaging_dir}/TRACER.txt DESTINATION tracer)

    # Stripped in the zip: the debug sections double the size and help no user.
    set(stripped
        RohdeSchwarzNRPZ.dll
        tools/$<TARGET_FILE_NAME:powermeter>
        ${POWERMETER_SIMULATED_DRIVER_FOLDER}/${RSNRPZ_DRIVER_FILE}
        tracer/${RSNRPZ_DRIVER_FILE})
    foreach(file IN LISTS stripped)
        install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)")
    endforeach()

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME RohdeSchwarzNRPZ)
    set(CPACK_PACKAGE_VENDOR "PowerMeterNRPZ project")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_FILE_NAME RohdeSchwarzNRPZ-${PROJECT_VERSION}-win${WORD_SIZE})
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    include(CPack)
else()
    include(LinuxPackage)
endif()
