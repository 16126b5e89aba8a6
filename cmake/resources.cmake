# Resource tables: each library's .rc file becomes generated C++ compiled into that library.

# Every file installed beside the driver that is not a library is staged here by the build.
set(CARD_DRIVER_STAGING_DIR ${CMAKE_BINARY_DIR}/driver)

# card_add_resources(<target> <file.rc> [DEPENDS <headers the .rc includes>...])
function(card_add_resources target rc_file)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "DEPENDS")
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
