wem_add_test(users userfakes)
wem_add_db_test(users dpfbuserex)
# A chain of 75,000 groups among its rows: 28 s idle through the server, a minute loaded.
wem_test_limit(600 users/dpfbuserex users/dpfbuserex@server)
wem_add_test(users userexdialogs)
wem_add_db_test(users userexadminwdg users/userexfixture.h)
wem_add_db_test(users userexcardlogdlg users/userexfixture.h)
wem_add_db_test(users userexadminhosts app/stationstore.h users/userexfixture.h)
