wem_add_db_test(providers/db fbclient)
wem_add_db_test(providers/db dpibppdb)
# About a minute through the server on a half-loaded machine, and over eight minutes with
# two busy loops per core beside it.
wem_test_limit(1200 providers/db/dpibppdb providers/db/dpibppdb@server)
wem_add_test(providers/db fbschema)
wem_add_db_test(providers/db dpibppdbcontract support/messagedbcontract.h support/messagedbcontract.cpp)
# Each case attaches to fresh databases; the server run takes a few minutes.
wem_test_limit(900 providers/db/dpibppdbcontract providers/db/dpibppdbcontract@server)
wem_add_db_test(providers/db dpfirebirddbcontract support/messagedbcontract.h support/messagedbcontract.cpp)
wem_test_limit(900 providers/db/dpfirebirddbcontract providers/db/dpfirebirddbcontract@server)
wem_add_db_test(providers/db dpfirebirddb)
# Under a minute through the server on a half-loaded machine.
wem_test_limit(600 providers/db/dpfirebirddb providers/db/dpfirebirddb@server)
wem_add_db_test(providers/db dpbasedb)
wem_add_db_test(providers/db dpibpbunkdb)
wem_add_db_test(providers/db fbattacher)
# Embedded only: the program's Firebird root points the client's network at a silent
# server of its own.
wem_add_test(providers/db fbembeddedattach)
# The server run's Firebird root points the client's network at the test server, the
# local server of a path without a host.
wem_add_db_test(providers/db fblocalserver)
wem_add_db_test(providers/db fbreads)
wem_add_test(providers/db answersout)
wem_add_db_test(providers/db qtsqlworker)
wem_add_test(providers/db localtimeepoch)
wem_add_db_test(providers/db columnvalue)
wem_add_db_test(providers/db journalwriter)
target_compile_definitions(tst_journalwriter PRIVATE TERMINALLINES_BINARY="$<TARGET_FILE:terminallines>")
add_dependencies(tst_journalwriter terminallines)
