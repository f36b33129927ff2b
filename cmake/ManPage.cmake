# cmake -DPOWERMETER=... -DHELP2MAN=... -DVERSION=... -DSECTIONS=... -DOUTPUT=... -P ManPage.cmake
# powermeter.1 from `powermeter --help`, each command's own help as a
# COMMANDS section, and the hand-written sections in SECTIONS.

set(include_file ${OUTPUT}.h2m)
file(READ ${SECTIONS} text)
string(APPEND text "\n[COMMANDS]\n")
foreach(command info read watch check plot trace)
    execute_process(COMMAND ${POWERMETER} ${command} --help
        OUTPUT_VARIABLE help RESULT_VARIABLE result COMMAND_ERROR_IS_FATAL ANY)
    # Backslashes and leading dots mean something to troff.
    string(REPLACE "\\" "\\e" help "${help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
    string(APPEND text ".SS \"powermeter ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${include_file} "${text}")

execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr
        --version-string=${VERSION}
        "--name=read an RF power sensor through a power-meter plug-in"
        --section=1 --include=${include_file} --output=${OUTPUT} ${POWERMETER}
    COMMAND_ERROR_IS_FATAL ANY)
