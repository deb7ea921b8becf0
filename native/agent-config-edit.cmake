# The agent's byte logic natively, under the sanitizers: set-password's line
# edit of the configuration.
add_executable(config_edit_native_test
  ${ZENTROVA_ROOT}/agent/ConfigEdit.cpp
  ${ZENTROVA_ROOT}/tests/native/ConfigEditNativeTest.cpp)
target_include_directories(config_edit_native_test PRIVATE ${ZENTROVA_ROOT}/agent ${ZENTROVA_ROOT}/text)
target_compile_options(config_edit_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(config_edit_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(config_edit_native_test PRIVATE gtest gtest_main)
add_test(NAME config_edit_native_test COMMAND config_edit_native_test)
