# Settings of the Windows build only.

# The DLLs and programs depend on system DLLs alone: the C and C++ runtimes of the compiler are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)
# The package ships the libraries without their symbol tables.
add_link_options($<$<CONFIG:Release>:-s>)
# Unicode entry points and no narrow names by default, as the libraries call the W functions only.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# Programs the build runs itself, and the tests, run under wine in a prefix inside the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --prefix ${CMAKE_BINARY_DIR}/wine)
set(CARD_RUN_PROGRAM ${CMAKE_CROSSCOMPILING_EMULATOR})

# GoogleTest cross-built from the sources Debian ships.
set(CARD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${CARD_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)  # gives GTest::gtest and GTest::gtest_main

# The .rc files are UTF-8.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# The platform's import libraries as targets win::<name>, as every link here names a target.
foreach(library kernel32 advapi32 user32 gdi32 winspool spoolss compstui htmlhelp comdlg32 comctl32)
  find_library(CARD_WIN_${library} ${library} REQUIRED)
  add_library(win::${library} UNKNOWN IMPORTED)
  set_target_properties(win::${library} PROPERTIES IMPORTED_LOCATION ${CARD_WIN_${library}})
endforeach()
