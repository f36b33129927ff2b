# Lists kept once, in a header, as an X-macro with one X(...) a line:
#
#   #define SOME_LIST(X) \
#       X(first, ...)    \
#       X(second, ...)
#
# read_header_list(<header> <macro> <out-names> [<out-second>]) sets
# <out-names> to the first argument of every X(...) inside #define <macro>,
# in order, and <out-second> to the second ones. The build writes linker
# lists and expected tables from them, so nothing else spells the names.
function(read_header_list header macro out_names)
    file(READ ${header} text)
    # The #define line and every line it continues with a backslash.
    string(REGEX MATCH "#define ${macro}\\(X\\)[^\n]*\\\\\n([^\n]*\\\\\n)*[^\n]*" block "${text}")
    string(REGEX MATCHALL "[ \t]X\\([A-Za-z_][A-Za-z0-9_]*(,[ \t]*[^),]+)?\\)" entries "${block}")
    set(names)
    set(seconds)
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "X\\(([A-Za-z_][A-Za-z0-9_]*)(,[ \t]*([^),]+))?\\)" matched "${entry}")
        list(APPEND names ${CMAKE_MATCH_1})
        string(STRIP "${CMAKE_MATCH_3}" second)
        list(APPEND seconds "${second}")
    endforeach()
    if(NOT names)
        message(FATAL_ERROR "${header}: no X(...) lines in #define ${macro}(X)")
    endif()
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    endif()
    set(${out_names} ${names} PARENT_SCOPE)
    if(ARGC GREATER 3)
        set(${ARGV3} ${seconds} PARENT_SCOPE)
    endif()
endfunction()

# write_version_script(<file> <names>...): a GNU ld version script that
# exports these names and hides everything else.
function(write_version_script file)
    set(text "/* Written by the build from the header's list; do not edit. */\n{\n  global:\n")
    foreach(name IN LISTS ARGN)
        string(APPEND text "    ${name};\n")
    endforeach()
    string(APPEND text "  local:\n    *;\n};\n")
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()

# write_name_list(<file> <names>...): one name a line, for the table checks.
function(write_name_list file)
    list(JOIN ARGN "\n" text)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n")
endfunction()
