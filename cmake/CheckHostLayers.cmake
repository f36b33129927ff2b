# Checks that every include of a host folder ("run/ReadingRun.h") points
# down: from a folder to itself or to one it links, never up or sideways;
# and that only the platform files (*_posix.cpp, *_windows.cpp) ask which
# platform they are built for.
#
#   cmake -DSOURCE=<Host/src> "-DLAYERS=<folder>=<allowed,...>;..." -P CheckHostLayers.cmake
#
# LAYERS comes from Host/CMakeLists.txt, the same list the libraries are
# linked by. Names each include that points elsewhere and fails.
cmake_minimum_required(VERSION 3.25)

set(folders "")
foreach(entry IN LISTS LAYERS)
    string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${entry}")
    set(folder ${CMAKE_MATCH_1})
    string(REPLACE "," ";" allowed_${folder} "${CMAKE_MATCH_2}")
    list(APPEND folders ${folder})
endforeach()
if(NOT folders)
    message(FATAL_ERROR "CheckHostLayers: no layers given (-DLAYERS=...)")
endif()

set(wrong 0)
foreach(folder IN LISTS folders)
    file(GLOB sources RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(READ ${SOURCE}/${source} text)
        # One list element a line: what CMake would read as list syntax goes.
        string(REGEX REPLACE "[][;\\\\]" "_" text "${text}")
        string(REPLACE "\n" ";" lines "${text}")
        set(number 0)
        set(platform_file FALSE)
        if(source MATCHES "_(posix|windows)\\.")
            set(platform_file TRUE)
        endif()
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(NOT platform_file AND line MATCHES "^[ \t]*#[ \t]*(if|elif|ifdef|ifndef).*_WIN32")
                message(NOTICE "${source}:${number}: tests _WIN32: platform code belongs in a _posix/_windows file")
                math(EXPR wrong "${wrong} + 1")
            endif()
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([^\"/]+)/[^\"]*)\"")
                set(included ${CMAKE_MATCH_1})
                set(target ${CMAKE_MATCH_2})
                if(target IN_LIST folders AND NOT target IN_LIST allowed_${folder})
                    string(REPLACE ";" ", " may "${allowed_${folder}}")
                    message(NOTICE "${source}:${number}: includes \"${included}\": ${folder}/ may include only ${may}")
                    math(EXPR wrong "${wrong} + 1")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()
if(wrong GREATER 0)
    message(FATAL_ERROR "host layers: ${wrong} include(s) point up or sideways, or platform test(s) outside the platform files")
endif()
message(STATUS "host layers: every include points down")
