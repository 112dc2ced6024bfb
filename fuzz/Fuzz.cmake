# skirmish_fuzz(name SOURCES ... DEPS ...): one libFuzzer target. The "fuzz" preset builds
# everything with clang's coverage, address and undefined-behaviour instrumentation; only
# the targets themselves link the fuzzer's main().
function(skirmish_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${SKIRMISH_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY SKIRMISH_FUZZ_TARGETS ${name})
endfunction()
