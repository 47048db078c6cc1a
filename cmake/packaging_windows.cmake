# The Windows packages, built by "cpack" in the build folder: a zip with
# the programs and a README for Windows users, and a 64-bit installer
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

# Each program's icon and version resource, with the description in Russian
# (windows/version.rc.in; windows/draw_icon.sh draws the icon).
enable_language(RC)
set(AI_ICON ${PROJECT_SOURCE_DIR}/windows/aggression-inventory.ico)
set(AI_RC_PRODUCT "Методика диагностики показателей и форм агрессии")
set(AI_RC_PROGRAMS aggression-inventory aggression-inventory-export aggression-inventory-results)
set(AI_RC_DESCRIPTIONS "Методика диагностики показателей и форм агрессии: проведение и протокол"
    "Экспорт протоколов методики в таблицу CSV и отчёт HTML"
    "Результаты методики: таблица Excel и отчёт из протоколов папки")
foreach(AI_RC_PROGRAM AI_RC_DESCRIPTION IN ZIP_LISTS AI_RC_PROGRAMS AI_RC_DESCRIPTIONS)
  configure_file(windows/version.rc.in ${CMAKE_BINARY_DIR}/${AI_RC_PROGRAM}-version.rc @ONLY)
  target_sources(${AI_RC_PROGRAM} PRIVATE ${CMAKE_BINARY_DIR}/${AI_RC_PROGRAM}-version.rc)
endforeach()
set(CPACK_PACKAGE_INSTALL_DIRECTORY aggression-inventory)
set(CPACK_PACKAGE_FILE_NAME aggression-inventory-${PROJECT_VERSION}-win64)
# The product's name in the installer, the Start menu and Programs and
# Features (the version stands beside it there).
set(CPACK_NSIS_PACKAGE_NAME "Методика диагностики агрессии")
# The installer's and the uninstaller's icon, and the uninstall entry's.
set(CPACK_NSIS_MUI_ICON ${AI_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME aggression-inventory.exe)
set(CPACK_STRIP_FILES ON)
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/windows/installer)
include(CPack)
