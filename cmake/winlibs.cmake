# libxlsxwriter and ReadStat for the Windows build, as the imported
# libraries ai_xlsxwriter and ai_readstat. Debian ships them for Linux
# only: scripts/winlibs cross-builds them from their Debian sources once, into build-winlibs/ beside the build
# folders, and on every later configure only finds it there. AI_WINLIBS
# names a prefix built before instead.
set(AI_WINLIBS "" CACHE PATH "prefix with libxlsxwriter and ReadStat built for Windows (scripts/winlibs makes one when empty)")
set(AI_WINLIBS_PREFIX ${AI_WINLIBS})
if(NOT AI_WINLIBS_PREFIX)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/winlibs RESULT_VARIABLE winlibs_status
    OUTPUT_VARIABLE winlibs_out OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT winlibs_status EQUAL 0)
    message(FATAL_ERROR "libxlsxwriter or ReadStat for Windows could not be made (scripts/winlibs, above); "
      "or give a prefix built before with -DAI_WINLIBS=...")
  endif()
  string(REGEX REPLACE ".*\n" "" AI_WINLIBS_PREFIX "${winlibs_out}")
endif()
foreach(lib libxlsxwriter libreadstat)
  if(NOT EXISTS ${AI_WINLIBS_PREFIX}/lib/${lib}.a)
    message(FATAL_ERROR "no ${lib}.a in ${AI_WINLIBS_PREFIX}/lib")
  endif()
endforeach()
# The static zlib: the executables are linked without DLLs.
find_library(AI_MINGW_ZLIB NAMES libz.a REQUIRED)
add_library(ai_xlsxwriter STATIC IMPORTED GLOBAL)
set_target_properties(ai_xlsxwriter PROPERTIES IMPORTED_LOCATION ${AI_WINLIBS_PREFIX}/lib/libxlsxwriter.a
  INTERFACE_INCLUDE_DIRECTORIES ${AI_WINLIBS_PREFIX}/include INTERFACE_LINK_LIBRARIES ${AI_MINGW_ZLIB})
add_library(ai_readstat STATIC IMPORTED GLOBAL)
set_target_properties(ai_readstat PROPERTIES IMPORTED_LOCATION ${AI_WINLIBS_PREFIX}/lib/libreadstat.a
  INTERFACE_INCLUDE_DIRECTORIES ${AI_WINLIBS_PREFIX}/include INTERFACE_LINK_LIBRARIES ${AI_MINGW_ZLIB})
