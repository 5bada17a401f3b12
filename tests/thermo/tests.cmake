wem_add_test(thermo termoformat)
wem_add_test(thermo eqtermomodules)
target_link_libraries(tst_eqtermomodules PRIVATE modulesimlib)
wem_add_test(thermo eqtermosk)
# Embedded only for now: against the loopback server a reopen after close and the
# archiver's start fail now and then under a parallel run ("Ошибка подключения к базе
# данных."), which is not understood yet.
wem_add_test(thermo dptermodb)
wem_add_test(thermo dptermoarc)
wem_add_test(thermo vistermosk)
wem_add_test(thermo vistermohistorydialog)
wem_add_test(thermo vistermoskeditor)
