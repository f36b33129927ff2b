# GoogleTest for the test suite.
#
# Natively: Debian's packaged libraries. For Windows: the same release built
# from Debian's sources (libgtest-dev ships them in /usr/src/googletest),
# since no packaged library exists for the cross compiler. Either way the
# targets are GTest::gtest and GTest::gtest_main.

if(WIN32)
    set(POWERMETER_GOOGLETEST_SOURCE_DIR /usr/src/googletest
        CACHE PATH "GoogleTest sources to build for Windows")
    if(NOT EXISTS ${POWERMETER_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${POWERMETER_GOOGLETEST_SOURCE_DIR} "
            "(install libgtest-dev, or set POWERMETER_GOOGLETEST_SOURCE_DIR)")
    endif()
    # Built once, whichever test folder includes this first.
    if(NOT TARGET gtest)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        add_subdirectory(${POWERMETER_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        # Its warnings are not ours to mend.
        foreach(gtest_target gtest gtest_main)
            target_compile_options(${gtest_target} PRIVATE -w)
        endforeach()
    endif()

    # Test programs run under Wine, where starting one costs far more than
    # natively: list each program's tests when CTest runs rather than after
    # every build, and give the listing time. Test folders pass
    # DISCOVERY_TIMEOUT ${POWERMETER_GTEST_DISCOVERY_TIMEOUT}.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
    set(POWERMETER_GTEST_DISCOVERY_TIMEOUT 120)
else()
    find_package(GTest REQUIRED)
    set(POWERMETER_GTEST_DISCOVERY_TIMEOUT 30)
endif()
include(GoogleTest)

# A cross build whose programs cannot run on this machine (32-bit Windows
# programs where the kernel runs no 32-bit code) still builds them all, but
# registers only the tests that read the built files.
option(POWERMETER_RUN_PROGRAMS "Register the tests that run the built programs" ON)

# powermeter_discover_tests(<target>): the tests of one GoogleTest program.
# A parameterised test is named by its case (".../Completed"), never by a
# dump of the parameter's bytes.
function(powermeter_discover_tests target)
    if(POWERMETER_RUN_PROGRAMS)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT ${POWERMETER_GTEST_DISCOVERY_TIMEOUT} NO_PRETTY_VALUES ${ARGN})
    endif()
endfunction()
