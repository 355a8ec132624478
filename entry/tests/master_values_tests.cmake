# The opening balances (TKisyuKingakuSetF) and the label definitions (TTigiF):
# their rules, and the two windows under the offscreen platform.
add_executable(master_values_core_tests opening_balances_test.cpp label_definitions_test.cpp)
target_link_libraries(master_values_core_tests PRIVATE sf_entry_core sf_test_cashbook GTest::gtest_main)
gtest_discover_tests(master_values_core_tests PROPERTIES ENVIRONMENT "LANG=C.UTF-8")

set(CMAKE_AUTOMOC ON)
foreach(window balances labels)
  add_executable(${window}_window_tests ${window}_window_test.cpp)
  target_link_libraries(${window}_window_tests PRIVATE sf_entry sf_dialog_test_support)
  add_dependencies(${window}_window_tests sf_resources)  # F1 opens the shipped help
  add_test(NAME ${window}_window_tests COMMAND ${window}_window_tests)
  set_tests_properties(${window}_window_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
endforeach()

# The ledger's settings menu opening these windows and the item and group ones.
add_executable(ledger_settings_menu_tests ledger_settings_menu_test.cpp)
target_link_libraries(ledger_settings_menu_tests PRIVATE sf_ledger sf_dialog_test_support)
add_dependencies(ledger_settings_menu_tests sf_resources)
add_test(NAME ledger_settings_menu_tests COMMAND ledger_settings_menu_tests)
set_tests_properties(ledger_settings_menu_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
