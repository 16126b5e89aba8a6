# card_add_gtest(<target> <prefix>): registers the tests of one GoogleTest program. On Linux each test is
# listed on its own; a cross-built program runs whole under wine, as listing it would start wine at build time.
function(card_add_gtest target prefix)
  if(CARD_WINDOWS)
    add_test(NAME ${prefix}${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} TEST_PREFIX ${prefix})
  endif()
endfunction()
