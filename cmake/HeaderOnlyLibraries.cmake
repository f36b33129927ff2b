# The header-only libraries the host uses: CLI11 for the command line and
# RapidJSON for every JSON document it reads or nests.
#
# Natively both come from Debian's packages. A cross toolchain's find-root
# settings hide the build machine's headers, so for MinGW each library's own
# folder alone is copied into an include directory of its own: the cross
# compiler must not see the rest of the build machine's headers.

# powermeter_header_library(<target> <probe header> <folder> <package>)
function(powermeter_header_library target probe folder package)
    if(TARGET ${target})
        return()
    endif()
    string(MAKE_C_IDENTIFIER "POWERMETER_${target}_DIR" cache_name)
    find_path(${cache_name} ${probe}
        PATHS /usr/include /usr/local/include
        NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${cache_name})
        message(FATAL_ERROR "${probe} not found (Debian: apt-get install ${package})")
    endif()
    set(include_dir ${${cache_name}})
    if(CMAKE_CROSSCOMPILING)
        string(MAKE_C_IDENTIFIER "${target}" copy_name)
        set(include_dir ${PROJECT_BINARY_DIR}/header-only/${copy_name})
        file(COPY ${${cache_name}}/${folder} DESTINATION ${include_dir})
    endif()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE ${include_dir})
endfunction()

powermeter_header_library(CLI11::CLI11 CLI/CLI.hpp CLI libcli11-dev)
powermeter_header_library(RapidJSON::RapidJSON rapidjson/document.h rapidjson rapidjson-dev)

# RapidJSON 1.1.0 (Debian 12's) grows its parse and write stacks with
# arithmetic on a null pointer before their first allocation: harmless on
# every compiler we use, but UndefinedBehaviorSanitizer rightly stops at
# it. Newer releases compare differences instead. Only that one check is
# left out, and only where RapidJSON is used.
if(POWERMETER_SANITIZE)
    target_compile_options(RapidJSON::RapidJSON INTERFACE -fno-sanitize=pointer-overflow)
endif()
