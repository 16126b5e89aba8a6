# card_add_components(<folder>...): adds the named subfolders of the current source folder. Every one
# must be there, and every subfolder with a CMakeLists.txt must be named, so a tree with a piece
# missing or a folder nobody listed fails at configure time instead of building with less in it.
function(card_add_components)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(child IN LISTS children)
    get_filename_component(folder ${child} DIRECTORY)
    if(NOT folder IN_LIST ARGN)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder} has a CMakeLists.txt but is not listed in "
                          "${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "component ${CMAKE_CURRENT_SOURCE_DIR}/${folder} is missing")
    endif()
    add_subdirectory(${folder})
  endforeach()
endfunction()

# card_add_parts(<folder>...): adds just the named subfolders. For the Windows build, which takes only the
# libraries and what they are built from out of a tree whose every component the other builds list.
function(card_add_parts)
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()
