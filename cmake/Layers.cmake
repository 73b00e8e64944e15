# The layers of layers.txt as CMake sees them: zelta_link_layers(TARGET FOLDER
# SCOPE) links TARGET to the targets of the folders that FOLDER's line names,
# and to nothing else of the project's, so that a layer cannot come to depend
# on one above it without the table saying so.

file(STRINGS ${PROJECT_SOURCE_DIR}/layers.txt zelta_layer_lines)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layers.txt)

foreach(zelta_line IN LISTS zelta_layer_lines)
  string(REGEX REPLACE "#.*" "" zelta_line "${zelta_line}")
  string(STRIP "${zelta_line}" zelta_line)
  if(zelta_line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" zelta_fields "${zelta_line}")
  list(POP_FRONT zelta_fields zelta_folder zelta_target)
  set(ZELTA_LAYER_TARGET_${zelta_folder} ${zelta_target})
  set(ZELTA_LAYER_USES_${zelta_folder} ${zelta_fields})
endforeach()

function(zelta_link_layers target folder scope)
  if(NOT DEFINED ZELTA_LAYER_USES_${folder})
    message(FATAL_ERROR "layers.txt has no line for ${folder}")
  endif()
  set(libraries)
  foreach(entry IN LISTS ZELTA_LAYER_USES_${folder})
    if(entry STREQUAL "-" OR entry STREQUAL "*")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" used "${entry}")
    set(library ${ZELTA_LAYER_TARGET_${used}})
    if(NOT library STREQUAL "-" AND NOT library IN_LIST libraries)
      list(APPEND libraries ${library})
    endif()
  endforeach()
  if(libraries)
    target_link_libraries(${target} ${scope} ${libraries})
  endif()
endfunction()
