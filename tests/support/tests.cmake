wem_add_test(support testsupport)
