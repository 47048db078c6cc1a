# cmake -DROOT=source -DOUT=file.pot -P po/pot.cmake: the template of every
# message in the files po/POTFILES.in names, as xgettext extracts them.
find_program(XGETTEXT xgettext REQUIRED)
file(STRINGS ${ROOT}/po/POTFILES.in files REGEX "^[^#]")
# With no file yet, the template of an empty file: its header only.
if(NOT files)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp "")
  set(files ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
endif()
execute_process(COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS:
    --keyword=_ --keyword=N_ --keyword=P_:1,2 --keyword=R_ --keyword=RP_:1,2
    --package-name=aggression-inventory --msgid-bugs-address=contact@example.org
    --add-location=file --sort-by-file --force-po --directory=${ROOT} --output=${OUT} ${files}
  COMMAND_ERROR_IS_FATAL ANY)
