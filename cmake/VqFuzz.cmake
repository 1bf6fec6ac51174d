# vq_add_fuzzer(<name> SECONDS <n> SOURCES <files...> LIBS <targets...> [SEEDS <dir>] [DICT <file>])
# A libFuzzer target, built only in the `fuzz` preset (clang, ASan and UBSan). Every fuzzer is listed
# in <build>/fuzzers.txt (name, seconds, seed folder, dictionary) for scripts/fuzz, which runs them.
set_property(GLOBAL PROPERTY VQ_FUZZ_TARGETS "")
set_property(GLOBAL PROPERTY VQ_FUZZ_LINES "")

function(vq_add_fuzzer name)
  cmake_parse_arguments(F "" "SECONDS;SEEDS;DICT" "SOURCES;LIBS" ${ARGN})
  if(NOT VQ_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # A fuzzer links the device library's code in (see hwlink_api), so that all of it runs
  # instrumented in the one executable.
  set_target_properties(${name} PROPERTIES VQ_HWLINK_STATIC ON)
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  set_property(GLOBAL APPEND PROPERTY VQ_FUZZ_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY VQ_FUZZ_LINES "${name}|${F_SECONDS}|${F_SEEDS}|${F_DICT}")
endfunction()

# Called once at the end of the top-level CMakeLists.
function(vq_finish_fuzzers)
  if(NOT VQ_FUZZ)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY VQ_FUZZ_TARGETS)
  get_property(lines GLOBAL PROPERTY VQ_FUZZ_LINES)
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${text}\n")
  add_custom_target(fuzz_all)
  if(targets)
    add_dependencies(fuzz_all ${targets})
  endif()
endfunction()
