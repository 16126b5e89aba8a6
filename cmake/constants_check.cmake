# card_constants_check(<output.cpp> <header>...): writes a translation unit that checks, against the platform's
# own headers, the value of every numeric constant our headers declare for the Linux build. A constant the
# platform's headers do not define as a macro is left out (enumerators, names of our own).
# FO_TYPE_OPENTYPE: mingw-w64's winddi.h defines it by a name none of its headers defines.
set(CARD_CONSTANTS_UNCHECKABLE FO_TYPE_OPENTYPE)

function(card_constants_check output)
  set(includes "")
  set(checks "")
  foreach(header IN LISTS ARGN)
    get_filename_component(name ${header} NAME)
    string(APPEND includes "#include \"win/${name}\"\n")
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
