# Warnings: always shown; errors only for the project's own builds
# (scripts/build and CI turn AI_WERROR on). A plain cmake, as packagers and
# users run it, must build with any build type and compiler version.
option(AI_WERROR "treat compiler warnings as errors (development builds)" OFF)
add_compile_options(-Wall -Wextra)
if(AI_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 at -O3 warns of overlapping copies inside libstdc++'s own string
# code wherever a literal meets a std::string ("q" + std::to_string(i),
# s = "1"): a known false -Wrestrict (GCC bug 105329), hundreds of lines in
# a plain Release build. Off for GCC 12 only; other compilers keep it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
