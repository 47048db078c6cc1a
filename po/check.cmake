# cmake -DROOT=source -DWORK=folder -P po/check.cmake: fails when a message
# in the code is missing from po/ru.po or untranslated there (or fuzzy),
# when a file with messages is missing from po/POTFILES.in, or when the
# template po/aggression-inventory.pot lacks a message (the target
# update-po remakes both).
cmake_minimum_required(VERSION 3.25)
find_program(MSGCMP msgcmp REQUIRED)
file(STRINGS ${ROOT}/po/POTFILES.in listed REGEX "^[^#]")
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
set(unlisted)
foreach(source ${sources})
  if(source MATCHES "^(build[^/]*|tests|bench|intl)/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} marked REGEX "(^|[^A-Za-z0-9_])(N|P|R|RP)?_\\(")
  if(marked AND NOT source IN_LIST listed)
    list(APPEND unlisted ${source})
  endif()
endforeach()
if(unlisted)
  message(FATAL_ERROR "files with messages not in po/POTFILES.in: ${unlisted}")
endif()

file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DOUT=${WORK}/fresh.pot -P ${ROOT}/po/pot.cmake
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MSGCMP} ${ROOT}/po/ru.po ${WORK}/fresh.pot RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "po/ru.po lacks translations (cmake --build BUILD --target update-po, then translate):\n${said}")
endif()
execute_process(COMMAND ${MSGCMP} --use-untranslated ${ROOT}/po/aggression-inventory.pot ${WORK}/fresh.pot
  RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "po/aggression-inventory.pot is out of date (cmake --build BUILD --target update-po):\n${said}")
endif()
