wem_add_test(propedit enumpropertytext)
wem_add_test(propedit propedt)
wem_add_test(propedit texteditor)
