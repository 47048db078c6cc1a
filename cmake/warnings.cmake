# Warnings: always shown; errors only for the project's own builds
# (scripts/build and CI turn AI_WERROR on). A plain cmake, as packagers and
# users run it, must build with any build type and compiler version.
option(AI_WERROR "treat compiler warnings as errors (development builds)" OFF)
add_compile_options(-Wall -Wextra)
if(AI_WERROR)
  add_compile_options(-Werror)
  # GCC 12 at -O3 warns of overlapping copies inside libstdc++'s own string
  # code (a known false -Wrestrict); it stays a warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()
