# Keeps the folders layered: a file in one of the program's folders includes
# only headers of its own folder and of the folders its targets link, and
# the folders form no cycle. The links are the one statement of the graph;
# the test layers.includes holds the sources to it.
# Each platform's build checks its own presenter's folder. The results
# program's rooms are folders of their own in it.
set(AI_EXPORT_ROOMS export/files export/read export/measures export/write export/report export/app)
if(WIN32)
  set(AI_LAYER_FOLDERS intl console data scoring admin windows ${AI_EXPORT_ROOMS})
else()
  set(AI_LAYER_FOLDERS intl console data scoring admin terminal ${AI_EXPORT_ROOMS})
endif()

set(AI_LAYER_ARGS)
foreach(folder ${AI_LAYER_FOLDERS})
  get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
  set(uses)
  foreach(target ${targets})
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link ${links})
      foreach(other ${AI_LAYER_FOLDERS})
        get_property(others DIRECTORY ${PROJECT_SOURCE_DIR}/${other} PROPERTY BUILDSYSTEM_TARGETS)
        if(link IN_LIST others AND NOT other STREQUAL folder)
          list(APPEND uses ${other})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES uses)
  string(REPLACE ";" "," uses "${uses}")
  list(APPEND AI_LAYER_ARGS -DUSES_${folder}=${uses})
endforeach()

if(BUILD_TESTING)
  string(REPLACE ";" "," folders "${AI_LAYER_FOLDERS}")
  add_test(NAME layers.includes
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=${folders} ${AI_LAYER_ARGS}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  set_tests_properties(layers.includes PROPERTIES LABELS unit)
endif()
