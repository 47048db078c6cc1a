# Read by cpack before it builds each package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # The package's Depends, with the least versions of the libraries the
  # programs were linked against, come from dpkg-shlibdeps, which needs
  # file(1) to find them. Without either the package would install on
  # systems whose libraries are too old for it to start.
  find_program(AI_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(AI_FILE file)
  if(NOT AI_DPKG_SHLIBDEPS OR NOT AI_FILE)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps and file to state the package's dependencies "
                        "with their versions: apt-get install dpkg-dev file")
  endif()
endif()
