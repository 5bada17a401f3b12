wem_add_test(admin visadmindialog)
