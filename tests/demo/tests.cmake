wem_add_test(demo demoproject)
target_link_libraries(tst_demoproject PRIVATE demoplantlib demouserslib wemfbschema modulesimlib)
target_compile_definitions(tst_demoproject PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo"
  WEM_SCHEMA_DIR="${PROJECT_SOURCE_DIR}/providers/db/schema")
