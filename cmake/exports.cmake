# card_library_exports(<target> <names file>): the library exports exactly the names of the file, one a line,
# and nothing else (not even template data of the C++ library or the compiler's runtime). On Linux the list
# becomes a version script, on Windows the module-definition (.def) file of the DLL.
function(card_library_exports target names_file)
  file(STRINGS ${names_file} names)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${names_file})
  if(CARD_WINDOWS)
    list(JOIN names "\n  " lines)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${target}.dll\nEXPORTS\n  ${lines}\n")
    target_sources(${target} PRIVATE ${def})
    # Windows names a DLL without the lib prefix.
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
  else()
    list(JOIN names "; " globals)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
    file(CONFIGURE OUTPUT ${map} CONTENT "{ global: ${globals}; local: *; };\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()
