# cmake -DPREFIX=<wine prefix> -P prefix_folders.cmake: the user folders
# that wine links to $HOME (Documents, Desktop ...) become folders of the
# prefix's own.
file(GLOB links LIST_DIRECTORIES true "${PREFIX}/drive_c/users/*/*")
foreach(link IN LISTS links)
  if(IS_SYMLINK "${link}")
    file(REMOVE "${link}")
    file(MAKE_DIRECTORY "${link}")
  endif()
endforeach()
