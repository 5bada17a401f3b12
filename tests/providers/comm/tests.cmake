wem_add_test(providers/comm providerthread)
wem_add_test(providers/comm faketagprovider)
wem_add_test(providers/comm modbuscrc16)
wem_add_test(providers/comm tnsvrprotocol)
wem_add_test(providers/comm tnsvranswer)
wem_add_test(providers/comm tnsvrlinebuffer)
wem_add_test(providers/comm tnsvrpage)
wem_add_test(providers/comm tnsvrtagtable)
wem_add_test(providers/comm tnsvrtcpclient)
target_link_libraries(tst_tnsvrtcpclient PRIVATE tnsvrsimlib)
target_compile_definitions(tst_tnsvrtcpclient PRIVATE TNSVRSIM_PATH="$<TARGET_FILE:tnsvrsim>")
add_dependencies(tst_tnsvrtcpclient tnsvrsim)
wem_add_fuzz_target(tnsvranswer providers/comm/fuzz/fuzz_tnsvranswer.cpp providers/comm/fuzz/tnsvranswer
  INSTRUMENT providers/comm/tnsvrlinebuffer.cpp providers/comm/tnsvranswer.cpp providers/comm/tnsvrprotocol.cpp
    providers/comm/modbuscrc16.cpp)
wem_add_fuzz_target(tnsvrnamespage providers/comm/fuzz/fuzz_tnsvrnamespage.cpp providers/comm/fuzz/tnsvrnamespage
  INSTRUMENT providers/comm/tnsvrpage.cpp providers/comm/tnsvrprotocol.cpp providers/comm/tnsvrtagtable.cpp)
wem_add_fuzz_target(tnsvrvaluespage providers/comm/fuzz/fuzz_tnsvrvaluespage.cpp providers/comm/fuzz/tnsvrvaluespage
  INSTRUMENT providers/comm/tnsvrpage.cpp providers/comm/tnsvrprotocol.cpp providers/comm/tnsvrtagtable.cpp)
wem_add_test(providers/comm kvbuscrc)
wem_add_test(providers/comm kvbusvalue)
wem_add_test(providers/comm kvbusbuffer)
wem_add_test(providers/comm kvbusframereader)
wem_add_test(providers/comm kvbuscommands)
wem_add_test(providers/comm kvbustag)
wem_add_test(providers/comm kvbusheldwrites)
wem_add_fuzz_target(kvbusframe providers/comm/fuzz/fuzz_kvbusframe.cpp providers/comm/fuzz/kvbusframe
  INSTRUMENT providers/comm/kvbusframereader.cpp providers/comm/kvbusbuffer.cpp providers/comm/kvbuscommands.cpp
             providers/comm/kvbusvalue.cpp providers/comm/kvbuscrc.cpp)
wem_add_fuzz_target(kvbustagchunk providers/comm/fuzz/fuzz_kvbustagchunk.cpp providers/comm/fuzz/kvbustagchunk
  INSTRUMENT providers/comm/kvbusbuffer.cpp providers/comm/kvbuscommands.cpp providers/comm/kvbusvalue.cpp)
wem_add_fuzz_target(kvbuschanges providers/comm/fuzz/fuzz_kvbuschanges.cpp providers/comm/fuzz/kvbuschanges
  INSTRUMENT providers/comm/kvbusbuffer.cpp providers/comm/kvbuscommands.cpp providers/comm/kvbusvalue.cpp)
wem_add_test(providers/comm kvbusclient)
target_link_libraries(tst_kvbusclient PRIVATE kvbussimlib)
target_compile_definitions(tst_kvbusclient PRIVATE KVBUSSIM_PATH="$<TARGET_FILE:kvbussim>")
add_dependencies(tst_kvbusclient kvbussim)
# Its simulator's link dropped and restored many times: 37 s idle.
wem_test_limit(600 providers/comm/kvbusclient)
wem_add_test(providers/comm serialmodules)
target_link_libraries(tst_serialmodules PRIVATE modulesimlib)
wem_add_test(providers/comm cpmthermo)
target_link_libraries(tst_cpmthermo PRIVATE modulesimlib)
wem_add_test(providers/comm comport)
target_link_libraries(tst_comport PRIVATE modulesimlib)
wem_add_test(providers/comm moduletesters)
target_link_libraries(tst_moduletesters PRIVATE modulesimlib)
