wem_build_test(demo demoproject)
target_link_libraries(tst_demoproject PRIVATE demoplantlib demouserslib wemfbschema modulesimlib)
target_compile_definitions(tst_demoproject PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo"
  WEM_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/providers/db/schema"
  WEM_DEMO_HELP="$<TARGET_FILE:wemdemohelp>")
# The help window that the tool strip's "Справка" starts.
add_dependencies(tst_demoproject wemdemohelp)
# The demo brings up the whole station with its simulators again for most of its tests:
# the whole program takes three and a half minutes on an idle machine, within reach of any
# limit on a loaded one. It runs as parts of at most about 40 s each on an idle machine,
# side by side, each with a limit of its own past eight times that: with two busy loops per
# core beside them they took two minutes at the most.
wem_add_test_part(demo demoproject operator 600
  demoLogFilterLogsEveryWarningAndError machinesAndSensorsAreNamedAndReadable operatorSwitchesAConveyorOn
  operatorCommandsValvesDriveAndTrolley)
wem_add_test_part(demo demoproject editor 600
  theDemoSavedAndLoadedKeepsEveryValue aFieldPastIntLosesNoMessageThroughTheEditorsSave
  theStationRunsWhatTheEditorSaved aConveyorMadeFromTheTemplateRuns
  theGateValveTemplateMakesALinkedValve theConveyorTemplateTwiceKeepsEachPictureOnItsConveyor
  theArchiverStoresSilo1IntoTheThermometryDatabase)
wem_add_test_part(demo demoproject administrator 600
  onlyTheAdministratorAdministersUsers theSettingsButtonOpensTheProjectSettingsAfterThePassword
  reportsTabShowsTheDemoReports dioTesterRunsOnTheDemoBench)
wem_add_test_part(demo demoproject settings 600 onlyTheAdministratorOpensTheProjectSettings)
wem_add_test_part(demo demoproject wheel 600 theWheelCommandsNothing theServicePagesFitTheWindow)
wem_add_test_part(demo demoproject thermometry 600
  thermometryTabsShowSilo1 theIntakeBunkerGuardsItsStartAndTheShiftNotepadKeepsItsText)
wem_add_test_part(demo demoproject batch 600 onlyTheEngineerChangesTheBatch)
wem_add_test_part(demo demoproject inspector 600
  propertyEditsReachTheStation anActionAddedInTheInspectorRunsInTheStation)
wem_add_test_part(demo demoproject scripts 600 scriptAndMessageRowsReachTheStation)
wem_check_test_parts(demo demoproject)
# The demo's screens as they are stored: what their buttons say.
wem_add_test(demo demoscreens)
target_compile_definitions(tst_demoscreens PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
