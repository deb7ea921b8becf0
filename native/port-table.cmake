# The port table's order, copied text, restart question and column widths,
# the monitor's placement on the screen,
# and the cleaning of port names read from the settings file, natively under
# the sanitizers.
add_executable(port_table_native_test
  ${ZENTROVA_ROOT}/monitor/PortTable.cpp
  ${ZENTROVA_ROOT}/monitor/Placement.cpp
  ${ZENTROVA_ROOT}/settings/PortNameText.cpp
  ${ZENTROVA_ROOT}/tests/native/PortTableNativeTest.cpp)
target_include_directories(port_table_native_test PRIVATE ${ZENTROVA_ROOT}/monitor ${ZENTROVA_ROOT}/settings)
target_compile_options(port_table_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(port_table_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(port_table_native_test PRIVATE gtest gtest_main)
add_test(NAME port_table_native_test COMMAND port_table_native_test)
