# card_fuzz_target(<name> SOURCES ... [LIBRARIES ...] [INCLUDES ...] CORPUS <folder>): a fuzz target and its
# regression. Every build makes <name>_regression, which runs the target over its seed corpus and fixed
# mutations of it as the test Fuzz.<name>; with CARD_FUZZ (clang) it also makes the libFuzzer program
# <name>_fuzz and lists it, with its corpus, in fuzz_targets.txt of the build for scripts/fuzz.sh.
function(card_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "CORPUS" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${FUZZ_CORPUS})
  add_executable(${name}_regression ${FUZZ_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/regression_main.cpp)
  target_link_libraries(${name}_regression PRIVATE ${FUZZ_LIBRARIES})
  target_include_directories(${name}_regression PRIVATE ${CMAKE_SOURCE_DIR} ${FUZZ_INCLUDES})
  add_test(NAME Fuzz.${name} COMMAND ${name}_regression ${corpus})
  # Files the target writes stay inside the build.
  set_tests_properties(Fuzz.${name} PROPERTIES ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}")
  if(CARD_FUZZ)
    add_executable(${name}_fuzz ${FUZZ_SOURCES})
    target_link_libraries(${name}_fuzz PRIVATE ${FUZZ_LIBRARIES})
    target_include_directories(${name}_fuzz PRIVATE ${CMAKE_SOURCE_DIR} ${FUZZ_INCLUDES})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    card_list_fuzz_program(${name}_fuzz ${corpus})
  endif()
endfunction()

# card_list_fuzz_program(<target> <corpus folder>): lists a libFuzzer program (built into bin/) for
# scripts/fuzz.sh; the list is written anew at each configure.
function(card_list_fuzz_program target corpus)
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${target} ${corpus}\n")
endfunction()
