wem_add_test(admin visadmindialog)
wem_add_test(admin winprocess)
wem_add_test(admin servicesgroup)
wem_add_test(admin visprocessctrl)
# The X11 window layer needs a display: it runs on a virtual X server of its own, the one
# test that is not offscreen.
add_executable(tst_x11windowlayer admin/tst_x11windowlayer.cpp)
target_link_libraries(tst_x11windowlayer PRIVATE wemtestsupport ${X11_LIBRARIES})
set_target_properties(tst_x11windowlayer PROPERTIES UNITY_BUILD OFF
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/admin)
add_test(NAME admin/x11windowlayer COMMAND xvfb-run -a $<TARGET_FILE:tst_x11windowlayer>
  WORKING_DIRECTORY ${WEM_TEST_RUN_DIR})
set_tests_properties(admin/x11windowlayer PROPERTIES TIMEOUT 300)
wem_add_test(admin visaeapplication)
wem_add_test(admin visaeusers)
wem_add_db_test(admin visaeusersdb)
