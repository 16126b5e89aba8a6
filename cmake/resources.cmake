# Resource tables: each library's .rc file becomes generated C++ compiled into that library.

# Every file installed beside the driver that is not a library is staged here by the build.
set(CARD_DRIVER_STAGING_DIR ${CMAKE_BINARY_DIR}/driver)

# card_add_resources(<target> <file.rc> [DEPENDS <headers the .rc includes>...]
#                    [FILES <files the build makes that the .rc names, such as icons> MADE_BY <their target>])
function(card_add_resources target rc_file)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "MADE_BY" "DEPENDS;FILES")
  if(CARD_WINDOWS)
    # Windows has resources of its own: the platform's resource compiler puts them into the DLL. The .rc files
    # name the platform's styles and control classes, which its headers define.
    get_filename_component(rc_path ${rc_file} ABSOLUTE)
    get_filename_component(rc_name ${rc_file} NAME_WE)
    set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}.rc)
    file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include <windows.h>\n#include <commctrl.h>\n#include \"${rc_path}\"\n")
    target_sources(${target} PRIVATE ${wrapper})
    set_source_files_properties(${wrapper} PROPERTIES OBJECT_DEPENDS "${rc_path};${ARG_DEPENDS};${ARG_FILES}")
    # The resource compiler finds the files the .rc names by its include folders.
    set(folders)
    foreach(file IN LISTS ARG_FILES)
      get_filename_component(folder ${file} DIRECTORY)
      list(APPEND folders ${folder})
    endforeach()
    if(folders)
      set_source_files_properties(${wrapper} PROPERTIES INCLUDE_DIRECTORIES "${folders}")
      add_dependencies(${target} ${ARG_MADE_BY})
    endif()
    return()
  endif()
  # The tables hold strings and dialogs only; other resources (icons) the .rc names are not read here.
  get_filename_component(rc_path ${rc_file} ABSOLUTE)
  get_filename_component(rc_name ${rc_file} NAME_WE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_resources.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND rc2table ${rc_path} ${generated}
    DEPENDS rc2table ${rc_path} ${ARG_DEPENDS}
    COMMENT "Converting ${rc_name}.rc into a resource table"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
  target_link_libraries(${target} PRIVATE platform_system)
endfunction()
