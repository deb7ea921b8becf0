# The tag search natively, under the sanitizers, and as a libFuzzer target.
set(ZENTROVA_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_executable(tagvalue_native_test
  ${ZENTROVA_ROOT}/status/TagValue.cpp
  ${ZENTROVA_ROOT}/tests/native/TagValueNativeTest.cpp)
target_include_directories(tagvalue_native_test PRIVATE ${ZENTROVA_ROOT}/status ${ZENTROVA_ROOT}/text)
target_compile_options(tagvalue_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(tagvalue_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(tagvalue_native_test PRIVATE gtest gtest_main)
add_test(NAME tagvalue_native_test COMMAND tagvalue_native_test)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(tagvalue_fuzz
    ${ZENTROVA_ROOT}/status/TagValue.cpp
    ${ZENTROVA_ROOT}/tests/native/TagValueFuzz.cpp)
  target_include_directories(tagvalue_fuzz PRIVATE ${ZENTROVA_ROOT}/status ${ZENTROVA_ROOT}/text)
  target_compile_options(tagvalue_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(tagvalue_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  # A bounded run: a fixed number of inputs from a fixed seed.
  add_test(NAME tagvalue_fuzz COMMAND tagvalue_fuzz -runs=200000 -seed=1 -max_len=512)
endif()
