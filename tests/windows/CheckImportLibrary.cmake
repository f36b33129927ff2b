cmake_minimum_required(VERSION 3.25)

# Reads the driver's import library with nm and fails unless every
# operation is there with the decoration a caller's object file asks for:
# _name@N (the bytes of its arguments, __stdcall) on 32-bit Windows, the
# plain name on 64-bit Windows. The DLL's own import table, checked
# elsewhere, shows the undecorated name the loader looks up.
#
#   cmake -DNM=<nm> -DLIBRARY=<lib.dll.a> -DOPERATIONS=<RsnrpzOperations.h>
#         -DPOINTER_SIZE=<4|8> -DLIST_FROM_HEADER=<ListFromHeader.cmake>
#         -P CheckImportLibrary.cmake

foreach(required NM LIBRARY OPERATIONS POINTER_SIZE LIST_FROM_HEADER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckImportLibrary.cmake needs -D${required}=...")
    endif()
endforeach()

execute_process(COMMAND ${NM} ${LIBRARY}
    OUTPUT_VARIABLE listing ERROR_VARIABLE nm_error RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "${NM} ${LIBRARY} failed: ${nm_error}")
endif()
string(REGEX MATCHALL "__imp_[^\n]+" imported "${listing}")

include(${LIST_FROM_HEADER})
read_header_list(${OPERATIONS} RSNRPZ_OPERATIONS names bytes)
set(missing)
set(expected_count 0)
foreach(name size IN ZIP_LISTS names bytes)
    if(POINTER_SIZE EQUAL 4)
        set(symbol "__imp__${name}@${size}")
    else()
        set(symbol "__imp_${name}")
    endif()
    math(EXPR expected_count "${expected_count} + 1")
    if(NOT symbol IN_LIST imported)
        list(APPEND missing "${symbol}")
    endif()
endforeach()

list(LENGTH imported imported_count)
if(missing OR NOT imported_count EQUAL expected_count)
    list(JOIN missing " " missing_text)
    list(JOIN imported " " imported_text)
    message(FATAL_ERROR "${LIBRARY}: expected ${expected_count} imports, missing: ${missing_text}\n"
        "  it has: ${imported_text}")
endif()
message(STATUS "${LIBRARY}: ${imported_count} operations, decorated for ${POINTER_SIZE}-byte pointers")
