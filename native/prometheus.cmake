# The Prometheus examples shipped with the agent: the scrape configuration and
# the alerting rules checked by Prometheus's own tool (lint warnings fail), and
# the rules' unit tests run (each alert fires where it must and nowhere else).
find_program(ZENTROVA_PROMTOOL promtool REQUIRED)
set(ZENTROVA_PROMETHEUS_EXAMPLES ${ZENTROVA_ROOT}/examples/prometheus)
add_test(NAME prometheus_check_config
  COMMAND ${ZENTROVA_PROMTOOL} check config --lint-fatal prometheus.yml
  WORKING_DIRECTORY ${ZENTROVA_PROMETHEUS_EXAMPLES})
add_test(NAME prometheus_check_rules
  COMMAND ${ZENTROVA_PROMTOOL} check rules --lint-fatal zentrova-alerts.yml
  WORKING_DIRECTORY ${ZENTROVA_PROMETHEUS_EXAMPLES})
add_test(NAME prometheus_test_rules
  COMMAND ${ZENTROVA_PROMTOOL} test rules zentrova-alerts.test.yml
  WORKING_DIRECTORY ${ZENTROVA_PROMETHEUS_EXAMPLES})
