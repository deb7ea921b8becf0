# The plain-number rule, the CSV writer and the ISO 8601 time text natively,
# under the sanitizers.
add_executable(formats_native_test
  ${ZENTROVA_ROOT}/formats/CsvWriter.cpp
  ${ZENTROVA_ROOT}/formats/LocalTime.cpp
  ${ZENTROVA_ROOT}/tests/native/FormatsNativeTest.cpp)
target_include_directories(formats_native_test PRIVATE ${ZENTROVA_ROOT}/formats ${ZENTROVA_ROOT}/tests/formats)
target_compile_options(formats_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(formats_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(formats_native_test PRIVATE gtest gtest_main)
add_test(NAME formats_native_test COMMAND formats_native_test)
