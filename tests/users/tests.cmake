wem_add_test(users userfakes)
wem_add_db_test(users dpfbuserex)
