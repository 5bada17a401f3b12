wem_add_test(demo demoproject)
target_link_libraries(tst_demoproject PRIVATE demoplantlib demouserslib wemfbschema modulesimlib)
target_compile_definitions(tst_demoproject PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo"
  WEM_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/providers/db/schema"
  WEM_DEMO_HELP="$<TARGET_FILE:wemdemohelp>")
# The help window that the tool strip's "Справка" starts.
add_dependencies(tst_demoproject wemdemohelp)
# The demo brings up the whole station with its simulators several times: the longest
# program of the suite. Started first, so a parallel run does not end waiting on it, and
# given room for a loaded machine.
set_tests_properties(demo/demoproject PROPERTIES COST 10000 TIMEOUT 900)
# The demo's screens as they are stored: what their buttons say.
wem_add_test(demo demoscreens)
target_compile_definitions(tst_demoscreens PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
