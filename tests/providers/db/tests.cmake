wem_add_db_test(providers/db fbclient)
wem_add_db_test(providers/db dpibppdb)
wem_add_test(providers/db fbschema)
wem_add_db_test(providers/db dpibppdbcontract support/messagedbcontract.h support/messagedbcontract.cpp)
# Each case attaches to fresh databases; the server run takes a few minutes.
set_tests_properties(providers/db/dpibppdbcontract providers/db/dpibppdbcontract@server PROPERTIES TIMEOUT 900)
wem_add_db_test(providers/db dpfirebirddbcontract support/messagedbcontract.h support/messagedbcontract.cpp)
set_tests_properties(providers/db/dpfirebirddbcontract providers/db/dpfirebirddbcontract@server PROPERTIES TIMEOUT 900)
wem_add_db_test(providers/db dpfirebirddb)
