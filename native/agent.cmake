# The agent's plain logic natively, under the sanitizers: the configuration's
# problems, the metrics text, the changes read from scans and the watchdog's
# rules; and the metrics of a fixed snapshot checked by promtool.
set(ZENTROVA_AGENT_CORE
  ${ZENTROVA_ROOT}/agent/AgentConfig.cpp
  ${ZENTROVA_ROOT}/agent/ConsoleLine.cpp
  ${ZENTROVA_ROOT}/agent/MetricsText.cpp
  ${ZENTROVA_ROOT}/agent/RestartHistory.cpp
  ${ZENTROVA_ROOT}/agent/ScanChanges.cpp
  ${ZENTROVA_ROOT}/agent/ShownCommand.cpp
  ${ZENTROVA_ROOT}/agent/StatusCheck.cpp
  ${ZENTROVA_ROOT}/agent/StatusPage.cpp
  ${ZENTROVA_ROOT}/agent/StatusReport.cpp
  ${ZENTROVA_ROOT}/agent/Watchdog.cpp
  ${ZENTROVA_ROOT}/journal/JournalKinds.cpp
  ${ZENTROVA_ROOT}/formats/LocalTime.cpp
  ${ZENTROVA_ROOT}/formats/Figures.cpp
  ${ZENTROVA_ROOT}/formats/PlainNumber.cpp
  ${ZENTROVA_ROOT}/base/Ipv4Text.cpp
  ${ZENTROVA_ROOT}/base/Utf8Text.cpp)
set(ZENTROVA_AGENT_INCLUDES ${ZENTROVA_ROOT}/agent ${ZENTROVA_ROOT}/journal ${ZENTROVA_ROOT}/formats ${ZENTROVA_ROOT}/base
  ${ZENTROVA_ROOT}/sdk)

add_executable(agent_native_test ${ZENTROVA_AGENT_CORE}
  ${ZENTROVA_ROOT}/tests/native/AgentConfigNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/MetricsTextNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/RestartHistoryNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/ScanChangesNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/StatusNativeTest.cpp
  ${ZENTROVA_ROOT}/tests/native/WatchdogNativeTest.cpp)
target_include_directories(agent_native_test PRIVATE ${ZENTROVA_AGENT_INCLUDES} ${ZENTROVA_ROOT}/tests/formats)
target_compile_definitions(agent_native_test PRIVATE ZENTROVA_EXAMPLE_CONFIG="${ZENTROVA_ROOT}/examples/Zentrova.agent.ini")
target_compile_options(agent_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_options(agent_native_test PRIVATE ${ZENTROVA_SANITIZE})
target_link_libraries(agent_native_test PRIVATE gtest gtest_main)
add_test(NAME agent_native_test COMMAND agent_native_test)

# Prints the exposition of a fixed snapshot (every family, escaped labels,
# left-out values); promtool must pass it without a warning.
add_executable(agent_metrics_sample ${ZENTROVA_AGENT_CORE} ${ZENTROVA_ROOT}/tests/native/MetricsSample.cpp)
target_include_directories(agent_metrics_sample PRIVATE ${ZENTROVA_AGENT_INCLUDES})
find_program(ZENTROVA_PROMTOOL promtool)
if(ZENTROVA_PROMTOOL)
  # promtool exits non-zero on an error and on a lint warning.
  add_test(NAME agent_metrics_promtool
           COMMAND bash -c "set -o pipefail; \"$0\" | \"$1\" check metrics"
                   $<TARGET_FILE:agent_metrics_sample> ${ZENTROVA_PROMTOOL})
else()
  message(WARNING "promtool is missing (Debian package prometheus; scripts/deps.sh installs it): agent_metrics_promtool is not run")
endif()
