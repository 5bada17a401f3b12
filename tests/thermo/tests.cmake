wem_add_test(thermo termoformat)
wem_add_test(thermo eqtermomodules)
target_link_libraries(tst_eqtermomodules PRIVATE modulesimlib)
wem_add_test(thermo eqtermosk)
# Embedded only for now: against the loopback server a reopen after close and the
# archiver's start fail now and then under a parallel run ("Ошибка подключения к базе
# данных."), which is not understood yet.
wem_add_test(thermo dptermodb)
wem_add_test(thermo dptermoarc)
wem_add_test(thermo eqtpdv)
wem_add_test(thermo vistermopdv)
wem_add_test(thermo vistermodatasets)
wem_add_test(thermo vistermoreport)
target_compile_definitions(tst_vistermoreport PRIVATE WEM_DEMO_DIR="${PROJECT_SOURCE_DIR}/demo")
