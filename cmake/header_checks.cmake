# Checks of our Windows headers against the platform's, generated from the headers themselves for the Windows
# build: constants, function declarations, record layouts.

# card_include_lines(<var> <header>...): the lines that include each of our headers.
function(card_include_lines var)
  set(lines "")
  foreach(header IN LISTS ARGN)
    get_filename_component(name ${header} NAME)
    string(APPEND lines "#include \"win/${name}\"\n")
  endforeach()
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

# card_constants_check(<output.cpp> <header>...): writes a translation unit that checks, against the platform's
# own headers, the value of every numeric constant our headers declare for the Linux build. A constant the
# platform's headers do not define as a macro is left out (enumerators, names of our own).
# FO_TYPE_OPENTYPE: mingw-w64's winddi.h defines it by a name none of its headers defines.
set(CARD_CONSTANTS_UNCHECKABLE FO_TYPE_OPENTYPE)

function(card_constants_check output)
  card_include_lines(includes ${ARGN})
  set(checks "")
  foreach(header IN LISTS ARGN)
    file(STRINGS ${header} lines REGEX "^#define [A-Z_][A-Z0-9_]* ")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE " *//.*$" "" line "${line}")
      if(NOT line MATCHES "^#define ([A-Z_][A-Z0-9_]*) +(.+)$")
        continue()
      endif()
      set(macro ${CMAKE_MATCH_1})
      set(value "${CMAKE_MATCH_2}")
      if(macro IN_LIST CARD_CONSTANTS_UNCHECKABLE)
        continue()
      endif()
      # Numbers and expressions of other constants only: no text, no pointers or handles.
      if(value MATCHES "WSTR|MAKEINTRESOURCE|\"|\\(L?P[A-Z]|\\(H[A-Z]|\\(LP[A-Z]" OR NOT value MATCHES "^[A-Za-z0-9_ |&+()<>~x-]+$" OR NOT value MATCHES "[0-9A-Z]")
        continue()
      endif()
      string(APPEND checks "#if defined(${macro})\nstatic_assert((${macro}) == (${value}), \"${macro} is not ${value} on the platform\");\n#endif\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "// Generated: our constants against the platform's.\n${includes}\n${checks}" @ONLY)
endfunction()

# card_signatures_check(<output.cpp> <header>...): writes a translation unit that checks, against the platform's
# own headers, the type of every function our headers declare for the Linux build (PLATFORM_API ... WINAPI or
# APIENTRY Name(...);): return type, parameter types and calling convention. Names the platform's headers do
# not declare are listed in CARD_SIGNATURES_UNCHECKABLE with the reason.
set(CARD_SIGNATURES_UNCHECKABLE
  # The platform's C runtime, not its headers of Windows, declares it (as wchar_t functions).
  _wfopen)

function(card_signatures_check output)
  card_include_lines(includes ${ARGN})
  string(PREPEND includes "#include <type_traits>\n")
  set(checks "")
  foreach(header IN LISTS ARGN)
    file(READ ${header} text)
    # Semicolons separate CMake's list items: each declaration's end becomes a mark of its own first.
    string(REPLACE ";" "@END@" text "${text}")
    string(REGEX MATCHALL "PLATFORM_API [^@{}]*@END@" declarations "${text}")
    foreach(declaration IN LISTS declarations)
      string(REGEX REPLACE "[ \n\t]+" " " declaration "${declaration}")
      if(NOT declaration MATCHES "^PLATFORM_API (.+) (WINAPI|APIENTRY) ([A-Za-z_][A-Za-z0-9_]*)\\((.*)\\)@END@$")
        continue()
      endif()
      set(result "${CMAKE_MATCH_1}")
      set(convention "${CMAKE_MATCH_2}")
      set(function "${CMAKE_MATCH_3}")
      set(parameters "${CMAKE_MATCH_4}")
      if(function IN_LIST CARD_SIGNATURES_UNCHECKABLE)
        continue()
      endif()
      string(APPEND checks "static_assert(std::is_same_v<decltype(&::${function}), ${result} (${convention}*)(${parameters})>,\n"
                           "              \"${function} is not declared as on the platform\");\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "// Generated: our function declarations against the platform's.\n${includes}\n${checks}" @ONLY)
endfunction()

# card_layouts_check(<ours.cpp> <platform.cpp> <header>...): writes two translation units that list the size and
# alignment of every record our headers declare (struct NAME {): one compiles our declarations for Linux, the
# other takes the platform's. A test compares the two lists under wine. The Windows x64 and Linux x86-64
# compilers lay out records of fixed-size fields alike, so our list is our Linux layout.
function(card_layouts_check ours platform)
  card_include_lines(includes ${ARGN})
  set(names "")
  foreach(header IN LISTS ARGN)
    file(STRINGS ${header} lines REGEX "^struct [A-Z_][A-Z0-9_]* {")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^struct ([A-Z_][A-Z0-9_]*) {.*" "\\1" record "${line}")
      list(APPEND names ${record})
    endforeach()
  endforeach()
  set(oursEntries "")
  set(platformEntries "")
  foreach(record IN LISTS names)
    string(APPEND oursEntries "    {\"${record}\", sizeof(ours::${record}), alignof(ours::${record})},\n")
    string(APPEND platformEntries "    {\"${record}\", sizeof(::${record}), alignof(::${record})},\n")
  endforeach()
  list(LENGTH names count)
  file(CONFIGURE OUTPUT ${ours} CONTENT "// Generated: the records as our headers declare them for Linux.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include \"record_layouts.h\"

#undef _WIN32
#pragma GCC diagnostic ignored \"-Wattributes\"
namespace ours {
${includes}}  // namespace ours

namespace wintest {
extern const RecordLayout kOurLayouts[${count}] = {
${oursEntries}};
}  // namespace wintest
" @ONLY)
  file(CONFIGURE OUTPUT ${platform} CONTENT "// Generated: the same records as the platform's headers declare them.
${includes}
#include \"record_layouts.h\"

namespace wintest {
extern const RecordLayout kPlatformLayouts[${count}] = {
${platformEntries}};
extern const std::size_t kLayoutCount = ${count};
}  // namespace wintest
" @ONLY)
endfunction()
