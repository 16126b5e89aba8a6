# card_signatures_check(<output.cpp> <header>...): writes a translation unit that checks, against the platform's
# own headers, the type of every function our headers declare for the Linux build (PLATFORM_API ... WINAPI or
# APIENTRY Name(...);): return type, parameter types and calling convention. Names the platform's headers do
# not declare are listed in CARD_SIGNATURES_UNCHECKABLE with the reason.
set(CARD_SIGNATURES_UNCHECKABLE
  # The platform's C runtime, not its headers of Windows, declares it (as wchar_t functions).
  _wfopen)

function(card_signatures_check output)
  set(includes "#include <type_traits>\n")
  set(checks "")
  foreach(header IN LISTS ARGN)
    get_filename_component(name ${header} NAME)
    string(APPEND includes "#include \"win/${name}\"\n")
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
