# Libraries that stand in the NRP-Z driver's place (the simulated sensor,
# the scripted test driver) share one file name and one set of undecorated
# exports.

set(RSNRPZ_HEADER_DIR ${PROJECT_SOURCE_DIR}/PowerMeter/RohdeSchwarzNRPZ)
set(RSNRPZ_EXPORTS_DIR ${RSNRPZ_HEADER_DIR}/driver)

# The maker ships one driver file per word size on Windows.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(RSNRPZ_DRIVER_NAME_DEFAULT rsnrpz_64)
else()
    set(RSNRPZ_DRIVER_NAME_DEFAULT rsnrpz_32)
endif()
set(RSNRPZ_DRIVER_NAME ${RSNRPZ_DRIVER_NAME_DEFAULT} CACHE STRING
    "File name of the NRP-Z driver library, without prefix or suffix (rsnrpz_32, rsnrpz_64)")
set(RSNRPZ_DRIVER_FILE
    ${CMAKE_SHARED_LIBRARY_PREFIX}${RSNRPZ_DRIVER_NAME}${CMAKE_SHARED_LIBRARY_SUFFIX})
if(WIN32)
    set(RSNRPZ_DRIVER_FILE ${RSNRPZ_DRIVER_NAME}.dll)
endif()

if(WIN32)
    # The module-definition file, written for this build's driver name. On
    # 32-bit Windows the operations are __stdcall: each name carries @N, the
    # bytes of its arguments, which --kill-at (a driver library) or dlltool
    # -k (the import library) drops from the exported and imported names.
    set(RSNRPZ_DEF_FILE ${PROJECT_BINARY_DIR}/driver/${RSNRPZ_DRIVER_NAME}.def)
    set(def_text "; The eleven driver operations, exported under undecorated names.\n")
    string(APPEND def_text "LIBRARY ${RSNRPZ_DRIVER_FILE}\nEXPORTS\n")
    file(STRINGS ${RSNRPZ_EXPORTS_DIR}/rsnrpz_operations.txt operation_lines REGEX "^[a-zA-Z]")
    foreach(line IN LISTS operation_lines)
        string(REGEX MATCH "^([A-Za-z_]+)[ \t]+([0-9]+)" matched "${line}")
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            string(APPEND def_text "    ${CMAKE_MATCH_1}@${CMAKE_MATCH_2}\n")
        else()
            string(APPEND def_text "    ${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${RSNRPZ_DEF_FILE} CONTENT "${def_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RSNRPZ_EXPORTS_DIR}/rsnrpz_operations.txt)
endif()

# rsnrpz_add_driver_library(<target> OUTPUT_DIRECTORY <dir> SOURCES <src>...)
function(rsnrpz_add_driver_library target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${RSNRPZ_HEADER_DIR})
    target_compile_definitions(${target} PRIVATE RSNRPZ_IMPLEMENTATION)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${RSNRPZ_DRIVER_NAME}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(ARG_OUTPUT_DIRECTORY)
        set_target_properties(${target} PROPERTIES
            LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
            RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
    endif()
    if(WIN32)
        # The module-definition file names the exports; --kill-at drops the
        # @N of __stdcall from them.
        target_sources(${target} PRIVATE ${RSNRPZ_DEF_FILE})
        target_link_options(${target} PRIVATE "LINKER:--kill-at")
        set_target_properties(${target} PROPERTIES PREFIX "")
        # The import library ld writes beside a --kill-at DLL lacks the @N
        # that callers ask for: put one made from the .def in its place, so
        # that programs can link the target itself.
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_DLLTOOL} -k -d ${RSNRPZ_DEF_FILE}
                -D $<TARGET_FILE_NAME:${target}> -l $<TARGET_LINKER_FILE:${target}>
            VERBATIM)
    else()
        target_link_options(${target} PRIVATE
            "LINKER:--version-script=${RSNRPZ_EXPORTS_DIR}/rsnrpz.map")
        set_property(TARGET ${target} APPEND PROPERTY
            LINK_DEPENDS "${RSNRPZ_EXPORTS_DIR}/rsnrpz.map")
    endif()
endfunction()

# What the plug-in links against: any library with the driver's file name.
add_library(rsnrpz_driver INTERFACE)
if(WIN32)
    # An import library made from our own module-definition file, so that
    # the plug-in imports the undecorated names from the driver DLL whoever
    # built it. (The one ld writes beside a --kill-at DLL keeps the @N and
    # does not link.)
    set(RSNRPZ_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/driver/lib${RSNRPZ_DRIVER_NAME}.dll.a)
    add_custom_command(OUTPUT ${RSNRPZ_IMPORT_LIBRARY}
        COMMAND ${CMAKE_DLLTOOL} -k -d ${RSNRPZ_DEF_FILE} -l ${RSNRPZ_IMPORT_LIBRARY}
        DEPENDS ${RSNRPZ_DEF_FILE}
        COMMENT "Making the import library for ${RSNRPZ_DRIVER_FILE}"
        VERBATIM)
    add_custom_target(rsnrpz_import_library DEPENDS ${RSNRPZ_IMPORT_LIBRARY})
    target_link_libraries(rsnrpz_driver INTERFACE ${RSNRPZ_IMPORT_LIBRARY})
    add_dependencies(rsnrpz_driver rsnrpz_import_library)
else()
    # The simulated sensor, which carries the driver's soname.
    target_link_libraries(rsnrpz_driver INTERFACE simulated_sensor)
endif()
