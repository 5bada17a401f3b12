wem_add_test(propedit enumpropertytext)
wem_add_test(propedit propedt)
wem_add_test(propedit texteditor)
wem_add_test(propedit propertyeditormodel)
