# The Windows build's tests run under wine, through a launcher that gives
# them this tree's own prefix (the tree's wine-session script prepares it:
# wineboot, a persistent server, the test drive). Test discovery runs when
# the tests run, never in the build.
set(WHEREABOUTS_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(WHEREABOUTS_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
# A win32 prefix and the 32-bit loader for the x86 build, a win64 prefix
# and the 64-bit loader for the x64 one.
if(WHEREABOUTS_WINDOWS_ARCH STREQUAL "x86")
  set(WHEREABOUTS_WINEARCH win32)
  set(WHEREABOUTS_WINE_LOADER /usr/lib/wine/wine)
else()
  set(WHEREABOUTS_WINEARCH win64)
  set(WHEREABOUTS_WINE_LOADER /usr/lib/wine/wine64)
endif()
# Drive T: of the prefix is this folder; tests run with their current
# folder on it, so the update folder \SystemData\TelCodeDataUpd\ of the
# library lies here, never in the machine's /SystemData.
set(WHEREABOUTS_WINE_TEST_DRIVE ${CMAKE_BINARY_DIR}/test-drive)
file(MAKE_DIRECTORY ${WHEREABOUTS_WINE_TEST_DRIVE})
foreach(script wine-run wine-session)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.in ${CMAKE_BINARY_DIR}/${script}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${WHEREABOUTS_WINE_RUN})
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Where this machine cannot run programs of this architecture (a kernel
# without 32-bit support cannot start 32-bit wine), the test programs are
# built but only the checks that run nothing are tests: no program is
# listed, so no test is reported that did not run.
option(WHEREABOUTS_WINE_RUNS "Run the Windows test programs under wine" ON)
set(WHEREABOUTS_WINDOWS_PEER_BIN "" CACHE PATH
    "x64 build: the bin folder of an x86 build whose programs this prefix runs too (hosts of both share one region)")
if(NOT WHEREABOUTS_WINE_RUNS)
  function(gtest_discover_tests)
  endfunction()
endif()

# The areas whose tests are built for Windows.
set(WHEREABOUTS_TEST_AREAS query windows dataset platform)
