# The layering of the library's folders: no core, store or peer link file includes a
# screen folder (scripts/includelayers.sh). The check itself runs on two small trees too:
# one layered, one whose core, link and store files include screen folders (one through a
# "../" path) while a visual of users/ includes them as it may.
set(wem_includelayers ${PROJECT_SOURCE_DIR}/scripts/includelayers.sh)
set(wem_includelayers_data ${CMAKE_CURRENT_SOURCE_DIR}/scripts/data/includelayers)
add_test(NAME scripts/includelayers COMMAND bash ${wem_includelayers} --check ${PROJECT_SOURCE_DIR})
add_test(NAME scripts/includelayers_layered
  COMMAND bash ${wem_includelayers} --check ${wem_includelayers_data}/layered)
add_test(NAME scripts/includelayers_unlayered
  COMMAND bash ${wem_includelayers} --check ${wem_includelayers_data}/unlayered)
# Every offending line is named, and only those: the exit code alone would also pass a
# script that cannot run at all. A relative include is judged by the file it reaches.
set_tests_properties(scripts/includelayers_unlayered PROPERTIES
  PASS_REGULAR_EXPRESSION "core/wemthing\\.h:3: #include \"app/wemuser\\.h\"\n  providers/comm/modbusframe\\.cpp:3: +# +include <visual/visbase\\.h>\n  providers/db/dpstore\\.cpp:4: #include \"equipment/eqdevice\\.h\"\n  users/dpuserstore\\.cpp:3: #include \"\\.\\./admin/visaepanel\\.h\""
  FAIL_REGULAR_EXPRESSION "visuserpanel|wemcore|outside|dpuserbeside")
# The demo's run folder over several starts: the engineer's saves are kept, and each start
# still points the kept copy at its own plant, terminals and programs. Only the last line
# passes it, which a script that cannot run at all never prints.
add_test(NAME scripts/demofolder
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demofolder.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts/demofolder PROPERTIES
  PASS_REGULAR_EXPRESSION "every check of the demo folder passed" FAIL_REGULAR_EXPRESSION "FAIL:")
# The live demo without a display, its operator ending the shift after the login: the
# station ends by itself before the demo's timer, and the demo with it, leaving no process
# of its own. Run on this build's programs; skipped (code 77) when they are not built.
add_test(NAME scripts/demoexit
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demoexit.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demoexit PROPERTIES
  PASS_REGULAR_EXPRESSION "the demo ended with its station, plant and module simulator"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# The live demo without a display on a kept project whose page was saved broken, or names a
# class the program does not know: the demo sees in the station's log that the project did
# not load, or that the loader asks its question, and ends at once, not with 0 and without
# a screenshot. Skipped (code 77) when the demo's programs are not built.
add_test(NAME scripts/demobroken
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demobroken.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demobroken PROPERTIES
  PASS_REGULAR_EXPRESSION "the demo said at once that its project did not load"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# The live demo without a display whose plant, or module simulator, ended first: the demo
# still ends the rest and ends with its station's code 0. Skipped (code 77) when the
# demo's programs are not built.
add_test(NAME scripts/demoends
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demoends.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demoends PROPERTIES
  PASS_REGULAR_EXPRESSION "the demo ended every program of its own, whichever ended first"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# The demo's first start on a disk too small for its first database: it says which one it
# could not make, ends at once and leaves none half-made. Skipped (code 77) when the demo's
# programs are not built.
add_test(NAME scripts/demofulldisk
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demofulldisk.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demofulldisk PROPERTIES
  PASS_REGULAR_EXPRESSION "the demo said which database it could not make and left none half-made"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# The live demo's start on a users database kept from earlier starts: a demo user the
# administrator deleted and the demo's rules are put back, what he added is kept; a store
# whose rules cannot be applied ends the demo with the reason and is left as it was.
# Skipped (code 77) when the demo's programs are not built.
add_test(NAME scripts/demousers
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demousers.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demousers PROPERTIES
  PASS_REGULAR_EXPRESSION "the demo put its users and rules back and kept what was added"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# A second live demo on the run folder of one that runs: it says so and ends at once,
# leaving the first alone. Skipped (code 77) when the demo's programs are not built.
add_test(NAME scripts/demotwice
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demotwice.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(scripts/demotwice PROPERTIES
  PASS_REGULAR_EXPRESSION "the second demo said that a demo runs there and left the first alone"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 900)
# What the demo without a display reads in its station's log: a project that did not load
# and a question of the loader end it, naming the page; a question answered before, or
# what an earlier start left in the log, do not. Only the last line passes it.
add_test(NAME scripts/demolog
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_demolog.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts/demolog PROPERTIES
  PASS_REGULAR_EXPRESSION "every check of the demo's log watch passed" FAIL_REGULAR_EXPRESSION "FAIL:")
# Virtual X servers started side by side, as the demo and the tests start theirs: each
# takes a display of its own, served by its own server. Only the last line passes it.
add_test(NAME scripts/xserver
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_xserver.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts/xserver PROPERTIES
  PASS_REGULAR_EXPRESSION "every virtual X server started side by side served its own display"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 240)
# The same, each command on a server nested in its virtual one (xserver.sh -n).
add_test(NAME scripts/xservernested
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tst_xserver.sh ${PROJECT_SOURCE_DIR}
    "bash ${PROJECT_SOURCE_DIR}/scripts/xserver.sh" nested)
set_tests_properties(scripts/xservernested PROPERTIES
  PASS_REGULAR_EXPRESSION "every virtual X server started side by side served its own display"
  FAIL_REGULAR_EXPRESSION "FAIL:" SKIP_RETURN_CODE 77 TIMEOUT 240)
