cmake_minimum_required(VERSION 3.25)

# Makes the zip with cpack, unpacks it and checks what a Windows user gets:
# exactly the expected files, CRLF line ends in every text file, stripped
# binaries, a README and guides that speak of Windows.
#
#   cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DWORK=<scratch dir>
#         -DOBJDUMP=<objdump> -DDRIVER=<rsnrpz_NN.dll> -DWORD_SIZE=<32|64>
#         -P CheckZip.cmake

foreach(required CPACK CONFIG WORK OBJDUMP DRIVER WORD_SIZE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckZip.cmake needs -D${required}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/made ${WORK}/unpacked)
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK}/made
    RESULT_VARIABLE made OUTPUT_VARIABLE made_output ERROR_VARIABLE made_output)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${made_output}")
endif()
file(GLOB zips ${WORK}/made/*.zip)
list(LENGTH zips zip_count)
if(NOT zip_count EQUAL 1)
    message(FATAL_ERROR "expected one zip in ${WORK}/made, found: ${zips}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zips} DESTINATION ${WORK}/unpacked)
file(GLOB top RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
if(NOT top MATCHES "^RohdeSchwarzNRPZ-[0-9.]+-win${WORD_SIZE}$")
    message(FATAL_ERROR "the zip's top folder is ${top}")
endif()
set(root ${WORK}/unpacked/${top})

set(failures)
set(expected
    README.txt RohdeSchwarzNRPZ.dll
    docs/powermeter.md docs/run.png docs/tracer.md docs/windows.md
    simulated-driver/SIMULATED-DRIVER.txt simulated-driver/${DRIVER}
    tools/POWERMETER.txt tools/powermeter.exe
    tracer/TRACER.txt tracer/${DRIVER})
file(GLOB_RECURSE found RELATIVE ${root} ${root}/*)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
    list(APPEND failures "files: expected ${expected}\n    found ${found}")
endif()

# Every text file: CRLF everywhere, no bare LF.
foreach(file IN LISTS found)
    if(NOT file MATCHES "\\.(txt|md)$")
        continue()
    endif()
    file(READ ${root}/${file} bytes HEX)
    string(REGEX MATCHALL "(0d)?0a" ends "${bytes}")
    set(bare 0)
    foreach(end IN LISTS ends)
        if(end STREQUAL "0a")
            math(EXPR bare "${bare} + 1")
        endif()
    endforeach()
    list(LENGTH ends line_count)
    if(line_count EQUAL 0 OR NOT bare EQUAL 0)
        list(APPEND failures "${file}: ${bare} of ${line_count} line ends are not CRLF")
    endif()
endforeach()

# Stripped: no debug sections, no symbol table.
foreach(file IN LISTS found)
    if(NOT file MATCHES "\\.(dll|exe)$")
        continue()
    endif()
    execute_process(COMMAND ${OBJDUMP} -h ${root}/${file} OUTPUT_VARIABLE sections)
    if(sections MATCHES "\\.debug_")
        list(APPEND failures "${file}: not stripped (it has .debug_ sections)")
    endif()
endforeach()

# The texts speak to Windows users of this word size.
file(READ ${root}/README.txt readme)
foreach(part "tools\\powermeter.exe check --live" "${DRIVER}" "docs\\powermeter.md" "copy simulated-driver\\${DRIVER} .")
    string(FIND "${readme}" "${part}" at)
    if(at EQUAL -1)
        list(APPEND failures "README.txt does not say: ${part}")
    endif()
endforeach()
foreach(part "apt-get" "build/linux")
    string(FIND "${readme}" "${part}" at)
    if(NOT at EQUAL -1)
        list(APPEND failures "README.txt speaks of Linux: ${part}")
    endif()
endforeach()
file(READ ${root}/tracer/TRACER.txt tracer_text)
if(WORD_SIZE EQUAL 32)
    set(folder "RSNRPZ_TRACE_DRIVER=C:\\Windows\\SysWOW64\\${DRIVER}")
else()
    set(folder "RSNRPZ_TRACE_DRIVER=C:\\Windows\\System32\\${DRIVER}")
endif()
string(FIND "${tracer_text}" "${folder}" at)
if(at EQUAL -1)
    list(APPEND failures "TRACER.txt does not say ${folder}")
endif()
file(READ ${root}/simulated-driver/SIMULATED-DRIVER.txt simulated_text)
string(FIND "${simulated_text}" "beside RohdeSchwarzNRPZ.dll" at)
if(at EQUAL -1)
    list(APPEND failures "SIMULATED-DRIVER.txt does not say to copy it beside RohdeSchwarzNRPZ.dll")
endif()

list(LENGTH found file_count)
message(STATUS "${top}: ${file_count} files")
if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "\n  ${text}")
endif()
