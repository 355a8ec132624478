# The item and group settings: their rules (GoogleTest) and their windows (QtTest).
add_executable(master_items_core_tests item_settings_test.cpp)
target_link_libraries(master_items_core_tests PRIVATE sf_entry_core sf_test_cashbook GTest::gtest_main)
gtest_discover_tests(master_items_core_tests PROPERTIES ENVIRONMENT "LANG=C.UTF-8")

add_executable(master_items_window_tests master_items_window_test.cpp)
target_link_libraries(master_items_window_tests PRIVATE sf_entry sf_dialog_test_support)
add_dependencies(master_items_window_tests sf_resources)  # F1 opens the shipped help
add_test(NAME master_items_window_tests COMMAND master_items_window_tests)
set_tests_properties(master_items_window_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
