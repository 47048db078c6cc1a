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
    "Administers the 75-statement yes/no inventory of forms of aggression to one subject after another, scores it on eight scales and appends a protocol to protokol.txt. aggression-inventory-export turns protocol files into CSV.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY aggression-inventory)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "aggression-inventory <${AI_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The depends come from dpkg-shlibdeps when it is there (libncursesw6, libc6,
# libstdc++6 ...); the stated line stands in where it is not.
find_program(AI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(AI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6, libtinfo6, libstdc++6, libc6")
endif()
include(CPack)
