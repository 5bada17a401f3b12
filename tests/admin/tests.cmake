wem_add_test(admin visadmindialog)
wem_add_test(admin visaedbpanels)
wem_add_test(admin visaecomports)
