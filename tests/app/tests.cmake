wem_add_test(app wemuser)
wem_add_test(app wemproject)
wem_add_test(app wemglobaloptions)
wem_add_test(app wemimagebox)
wem_add_test(app visualproject)
wem_add_test(app smalldialogs)
wem_add_test(app logindialog)
wem_add_test(app wemunit)
wem_add_test(app workplaces)
wem_add_test(app login app/stationstore.h)
wem_add_test(app checkright app/stationstore.h)
wem_add_db_test(app logindb app/stationstore.h)
# Half a minute through the server on a half-loaded machine, and five minutes with two
# busy loops per core beside it.
wem_test_limit(900 app/logindb app/logindb@server)
wem_add_test(app wemcommandline)
wem_add_test(app wemstartup)
# Starts the built program end to end.
target_compile_definitions(tst_wemstartup PRIVATE WEM_BINARY="$<TARGET_FILE:wem>")
add_dependencies(tst_wemstartup wem)
wem_add_test(app mainwindow app/stationstore.h)
wem_add_test(app aboutwidget)
wem_add_test(app vispanel)
wem_add_test(app wemtoolspanel)
wem_add_test(app weminfopanel)
wem_add_test(app wemctrlbutton)
wem_add_test(app search)
wem_add_test(app visadditionalscreen)
wem_add_test(app operatorwindows)
wem_add_test(app extremevalues)
# Starts the built station and the demo plant on embedded databases and signals them;
# and the station's end in small (app/heldstation.cpp), its GUI thread held.
add_executable(heldstation app/heldstation.cpp)
target_link_libraries(heldstation PRIVATE wemlib)
target_include_directories(heldstation PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(heldstation PROPERTIES UNITY_BUILD OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/app)
wem_add_test(app quitsignals)
target_compile_definitions(tst_quitsignals PRIVATE WEM_BINARY="$<TARGET_FILE:wem>"
  DEMOPLANT_BINARY="$<TARGET_FILE:wemdemoplant>" KVBUSSIM_BINARY="$<TARGET_FILE:kvbussim>"
  TNSVRSIM_BINARY="$<TARGET_FILE:tnsvrsim>" MODULESIM_BINARY="$<TARGET_FILE:modulesim>"
  WEMEXPORT_BINARY="$<TARGET_FILE:wemexport>" HELDSTATION_BINARY="$<TARGET_FILE:heldstation>")
add_dependencies(tst_quitsignals wem wemdemoplant kvbussim tnsvrsim modulesim wemexport heldstation)
# The station whose message or thermometry server falls silent, or five of its databases,
# and the station's end in small with a query held: through a relay to the test server.
add_test(NAME app/quitsignals@server COMMAND tst_quitsignals stationEndsWithItsMessageServerSilent
         stationEndsWithItsThermometryServerSilent stationEndsWithFiveDatabasesSilentWithinTheEndsOneBound
         aStationEndsWithAWorkerLeftInsideQtsDriver
         WORKING_DIRECTORY ${WEM_TEST_RUN_DIR})
set_tests_properties(app/quitsignals@server PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WEM_FB_USE_SERVER=1"
  SKIP_REGULAR_EXPRESSION "SKIP +: [A-Za-z0-9_]+::initTestCase\\(\\)")
# A minute each on a half-loaded machine: the stations they start end by signals, some
# with their servers silent for seconds.
wem_test_limit(900 app/quitsignals app/quitsignals@server)
# Every registered class at the limits of its values, each row in a child process: half a
# minute beside the builds of others, one minute with sixteen busy loops beside it too.
wem_test_limit(600 app/extremevalues)
# The windows as a window manager frames them: on a virtual X server of its own at the
# smallest screen of a station, under openbox, which the program starts.
add_executable(tst_framedwindows app/tst_framedwindows.cpp)
target_link_libraries(tst_framedwindows PRIVATE wemtestsupport ${X11_LIBRARIES})
set_target_properties(tst_framedwindows PROPERTIES UNITY_BUILD OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/app)
add_test(NAME app/framedwindows
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/xserver.sh -s "-screen 0 1024x768x24" $<TARGET_FILE:tst_framedwindows>
  WORKING_DIRECTORY ${WEM_TEST_RUN_DIR})
wem_test_limit(600 app/framedwindows)
# The same on two monitors side by side: Xvfb's screens share one origin, so a server nested
# in it (Xephyr) shows its two side by side; RandR off, as Qt's xcb then takes the monitors
# from Xinerama, which places them, and not the one RandR output Xephyr gives.
add_executable(tst_framedscreens app/tst_framedscreens.cpp)
target_link_libraries(tst_framedscreens PRIVATE wemtestsupport ${X11_LIBRARIES})
set_target_properties(tst_framedscreens PROPERTIES UNITY_BUILD OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/app)
add_test(NAME app/framedscreens
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/xserver.sh -s "-screen 0 2048x768x24"
    -n "-screen 1024x768 -screen 1024x768 +xinerama -extension RANDR" $<TARGET_FILE:tst_framedscreens>
  WORKING_DIRECTORY ${WEM_TEST_RUN_DIR})
wem_test_limit(600 app/framedscreens)
