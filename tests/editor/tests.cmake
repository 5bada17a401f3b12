wem_add_test(editor projectbypages)
