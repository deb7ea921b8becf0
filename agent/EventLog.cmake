# The agent's event-log entries: windmc compiles ZentrovaAgentEvents.mc into
# the identifiers' header and a message table (English and Japanese), and
# windres the table into one object that the agent (and its test) link in:
#   target_link_libraries(zentrova-agent PRIVATE zentrova_agent_events zentrova_agent_eventlog)
find_program(ZENTROVA_WINDMC NAMES x86_64-w64-mingw32-windmc windmc REQUIRED)
set(ZENTROVA_AGENT_EVENTS_DIR ${CMAKE_BINARY_DIR}/agent-events)
set(ZENTROVA_AGENT_EVENTS_MC ${CMAKE_CURRENT_LIST_DIR}/ZentrovaAgentEvents.mc)
# -C 65001: the .mc file is UTF-8; -U: the table holds UTF-16 texts; -b: the
# .bin files are named after the .mc file.
add_custom_command(
  OUTPUT ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents.h
         ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents.rc
         ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents_MSG00409.bin
         ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents_MSG00411.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZENTROVA_AGENT_EVENTS_DIR}
  COMMAND ${ZENTROVA_WINDMC} -C 65001 -U -b -h ${ZENTROVA_AGENT_EVENTS_DIR} -r ${ZENTROVA_AGENT_EVENTS_DIR}
          ${ZENTROVA_AGENT_EVENTS_MC}
  DEPENDS ${ZENTROVA_AGENT_EVENTS_MC}
  COMMENT "windmc ZentrovaAgentEvents.mc"
  VERBATIM)

add_library(zentrova_agent_events OBJECT ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents.rc)
# windres finds the .bin files the script names through its include folder.
target_include_directories(zentrova_agent_events PRIVATE ${ZENTROVA_AGENT_EVENTS_DIR})
set_source_files_properties(${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents.rc PROPERTIES
  GENERATED TRUE
  OBJECT_DEPENDS "${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents_MSG00409.bin;${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents_MSG00411.bin")

add_library(zentrova_agent_eventlog STATIC ${CMAKE_CURRENT_LIST_DIR}/EventLog.cpp
            ${ZENTROVA_AGENT_EVENTS_DIR}/ZentrovaAgentEvents.h)
target_include_directories(zentrova_agent_eventlog PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${ZENTROVA_AGENT_EVENTS_DIR})
target_link_libraries(zentrova_agent_eventlog PUBLIC zentrova_base advapi32)
