# The Windows build's tests run under wine, through a launcher that gives
# them this tree's own prefix (scripts/wine-prefix prepares it: wineboot, a
# persistent server, the test drive). Test discovery runs when the tests
# run, never in the build.
set(WHEREABOUTS_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(WHEREABOUTS_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${WHEREABOUTS_WINE_RUN}
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WHEREABOUTS_WINE_RUN})
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Drive T: of the prefix is this folder; tests run with their current
# folder on it, so the update folder \SystemData\TelCodeDataUpd\ of the
# library lies here, never in the machine's /SystemData.
set(WHEREABOUTS_WINE_TEST_DRIVE ${CMAKE_BINARY_DIR}/test-drive)
file(MAKE_DIRECTORY ${WHEREABOUTS_WINE_TEST_DRIVE})

# The areas whose tests are built for Windows.
set(WHEREABOUTS_TEST_AREAS query windows dataset platform)
