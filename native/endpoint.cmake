# The agent's metrics endpoint natively, under the sanitizers: the request
# heads and framing rules, the answers, and the connection clock (deadlines,
# which connection gives way to a newcomer).
add_executable(endpoint_native_test
  ${ZENTROVA_ROOT}/agent/ConnectionGuard.cpp
  ${ZENTROVA_ROOT}/agent/HttpAnswer.cpp
  ${ZENTROVA_ROOT}/agent/HttpRequestHead.cpp
  ${ZENTROVA_ROOT}/tests/native/EndpointNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/HttpRequestHeadNativeTest.cpp)
target_include_directories(endpoint_native_test PRIVATE ${ZENTROVA_ROOT}/agent ${ZENTROVA_ROOT}/base)
target_compile_options(endpoint_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(endpoint_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(endpoint_native_test PRIVATE gtest gtest_main)
add_test(NAME endpoint_native_test COMMAND endpoint_native_test)
