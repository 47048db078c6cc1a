# The Windows packages, built by "cpack" in the build folder: a zip with
# both programs and a README for Windows users, and a 64-bit installer
# (NSIS, from windows/installer/NSIS.template.in: CPack's own template
# would build a 32-bit installer, which a 64-bit-only wine cannot run).
set(AI_VERSION ${PROJECT_VERSION})
# Notepad before Windows 10 1809 wants CR LF.
configure_file(windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(TARGETS aggression-inventory aggression-inventory-export aggression-inventory-results RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME aggression-inventory)
set(CPACK_PACKAGE_VENDOR aggression-inventory)
set(CPACK_PACKAGE_INSTALL_DIRECTORY aggression-inventory)
set(CPACK_PACKAGE_FILE_NAME aggression-inventory-${PROJECT_VERSION}-win64)
set(CPACK_NSIS_PACKAGE_NAME "aggression-inventory ${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/windows/installer)
include(CPack)
