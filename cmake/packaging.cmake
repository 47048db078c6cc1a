# Installation of both programs with their man pages, and the .deb built by
# "cpack -G DEB" in the build directory.
include(GNUInstallDirs)
install(TARGETS aggression-inventory aggression-inventory-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/aggression-inventory.1 man/aggression-inventory-export.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME aggression-inventory)
set(CPACK_PACKAGE_VENDOR "aggression-inventory")
set(CPACK_PACKAGE_CONTACT "${AI_CONTACT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "questionnaire on forms of aggression, administered in a text console")
set(CPACK_PACKAGE_DESCRIPTION
    "Administers the 75-statement yes/no inventory of forms of aggression to one subject after another, scores it on eight scales and appends a protocol to protokol.txt. aggression-inventory-export turns protocol files into CSV and, with --html, into a report of each subject's profile and the group's summary to look at and print.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY aggression-inventory)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "aggression-inventory <${AI_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Depends, with versions, from dpkg-shlibdeps (libc6 (>= 2.34), libncursesw6
# ...); cmake/cpack-checks.cmake refuses to build the package without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Terminal descriptions a minimal system lacks: alacritty, st and many more
# in ncurses-term; kitty's and foot's in packages of their own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ncurses-term, kitty-terminfo, foot-terminfo")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-checks.cmake)
include(CPack)
