# The release package: `cpack` in the Windows tree makes
# Zentrova-<version>-win64.zip, unpacking to one folder:
#
#   Zentrova-<version>-win64/
#     Zentrova.exe                 the tool (statically linked, stripped)
#     zentrova-cli.exe             its command-line program (the same)
#     zentrova-agent.exe           the unattended agent: metrics, watchdog (the same)
#     Zentrova.defaults.ini        the installation's default password
#     README.txt                   for the operator, Japanese and English
#     LICENSE.txt
#     simulator-library/
#       HCNetSDK.dll               the project's own library, for the switch simulator
#       README.txt                 says so
#     examples/Zentrova.agent.ini  an example of the agent's configuration
#     examples/prometheus/         the agent's scrape configuration, alerting rules
#                                  and their promtool tests
#
# The vendor's device library is not shipped: the operator puts it beside
# Zentrova.exe. scripts/check-package.sh builds the zip and checks it.
#
# Only the "release" component goes into the zip, whatever else may be
# installed by other folders.
set(ZENTROVA_PACKAGE_COMPONENT release)

# The operator's README with the version in it, made by package/CMakeLists.txt
# (the MSI holds the same file).
set(ZENTROVA_README ${CMAKE_BINARY_DIR}/package/README.txt)

install(PROGRAMS $<TARGET_FILE:Zentrova> $<TARGET_FILE:zentrova-cli> $<TARGET_FILE:zentrova-agent> DESTINATION .
        COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})
install(FILES ${CMAKE_SOURCE_DIR}/settings/Zentrova.defaults.ini
              ${ZENTROVA_README}
        DESTINATION . COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt
        COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})
install(FILES $<TARGET_FILE:HCNetSDK> ${CMAKE_SOURCE_DIR}/package/simulator-library/README.txt
        DESTINATION simulator-library COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})
install(FILES ${CMAKE_SOURCE_DIR}/examples/Zentrova.agent.ini DESTINATION examples
        COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})
install(FILES ${CMAKE_SOURCE_DIR}/examples/prometheus/prometheus.yml
              ${CMAKE_SOURCE_DIR}/examples/prometheus/zentrova-alerts.yml
              ${CMAKE_SOURCE_DIR}/examples/prometheus/zentrova-alerts.test.yml
        DESTINATION examples/prometheus COMPONENT ${ZENTROVA_PACKAGE_COMPONENT})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Zentrova)
set(CPACK_PACKAGE_VENDOR "the Zentrova developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora PoE HUB tool: port status, port restart")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# One archive holding the chosen component only.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ZENTROVA_PACKAGE_COMPONENT})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)

include(CPack)
