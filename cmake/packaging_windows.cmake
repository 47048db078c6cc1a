# The Windows packages, built by cpack in the build folder: a zip with both
# programs and a README for Windows users.
install(TARGETS aggression-inventory aggression-inventory-export RUNTIME DESTINATION .)
