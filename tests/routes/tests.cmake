wem_add_db_test(routes routesdatabase routes/routesfixture.h)
wem_add_test(routes devaddui)
wem_add_db_test(routes routetables routes/routesfixture.h routes/failingprovider.h)
