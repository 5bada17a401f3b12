wem_add_test(reports reportmodel)
wem_add_test(reports lsfilter)
wem_add_test(reports calcexpression)
wem_add_test(reports rpdatastorage)
wem_add_test(reports rpmemotext)
wem_add_db_test(reports rpboundquery)
wem_add_db_test(reports rpdatasetsql)
wem_add_test(reports rpdatasources)
wem_add_test(reports reportgenerate)
wem_add_test(reports reportbounds)
# The walk edits template files as documents.
target_link_libraries(tst_reportbounds PRIVATE Qt5::Xml)
# Every report class at the limits of its values, each row in a child process: 13 s idle,
# 40 to 55 s beside sixteen busy loops. Eight runs of the memory bound that never end
# take eight minutes before their children are stopped.
wem_test_limit(600 reports/reportbounds)
wem_add_db_test(reports visreportpage)
wem_add_test(reports arithmetic)
# The report designer.
wem_add_test(reports reportdesignertree)
wem_add_test(reports reporteditor)
target_compile_definitions(tst_reporteditor PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
wem_add_test(reports reportobjectinspector)
wem_add_test(reports reportvisualeditor)
wem_add_test(reports reportinspector)
