# Installation of both programs with their man pages, and the .deb built by
# "cpack -G DEB" in the build directory.
include(GNUInstallDirs)
# Folders made by the install (the .deb's among them) get 0755 whatever the
# builder's umask: under 0002, Debian 13's default for a new user, they would
# be group-writable. Files get fixed modes from install() anyway.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS aggression-inventory aggression-inventory-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the .deb's) also loses the compilers' notes, as
# Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(p aggression-inventory aggression-inventory-export)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${p}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The man pages and the changelog go compressed, as Debian has them (gzip -n:
# no name or time inside, so that a rebuild gives the same bytes); the
# changelog, a native package's, and the copyright in the package's doc
# folder.
find_program(AI_GZIP gzip REQUIRED)
set(AI_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(cmake/debian/changelog ${AI_DOC_DIR}/changelog @ONLY)
configure_file(cmake/debian/copyright ${AI_DOC_DIR}/copyright @ONLY)
# The Russian pages, man/ru/man1/, beside the English ones (man -L ru).
set(AI_MAN_PAGES aggression-inventory.1 aggression-inventory-export.1)
foreach(language "" ru/)
  set(pages)
  foreach(page IN LISTS AI_MAN_PAGES)
    set(from man/${language}${page})
    if(language)
      set(from man/${language}man1/${page})
    endif()
    configure_file(${from} ${AI_DOC_DIR}/${language}${page} COPYONLY)
    execute_process(COMMAND ${AI_GZIP} -9nf ${AI_DOC_DIR}/${language}${page} COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND pages ${AI_DOC_DIR}/${language}${page}.gz)
  endforeach()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man1)
endforeach()
execute_process(COMMAND ${AI_GZIP} -9nf ${AI_DOC_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
# The Russian messages (intl/ compiles po/ru.po).
install(FILES ${AI_RUSSIAN_MO} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/ru/LC_MESSAGES)
install(FILES ${AI_DOC_DIR}/changelog.gz ${AI_DOC_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME aggression-inventory)
set(CPACK_PACKAGE_VENDOR "aggression-inventory")
set(CPACK_PACKAGE_CONTACT "${AI_CONTACT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "questionnaire on forms of aggression, administered in a text console")
# Lines of at most 80 columns: the package tools show them as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "aggression-inventory administers a Russian 75-statement yes/no inventory of"
  "forms of aggression to one subject after another at one keyboard, on the"
  "classic 80x25 colour text screen of any terminal (the Linux console, xterm"
  "and its likes, tmux, screen, an SSH session). It registers each subject,"
  "shows the instructions and the statements, scores the answers on eight"
  "scales with two indices, and appends the protocol to protokol.txt in the"
  "current directory (CP866 text, CR LF line ends)."
  ""
  "aggression-inventory-export turns protocol files into a CSV table for a"
  "spreadsheet or a statistics package and, with --html, into a report of"
  "each subject's profile and the group's summary to look at and print.")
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
