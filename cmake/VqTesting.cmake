# vq_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TSAN])
# Builds one GoogleTest executable and registers its cases with CTest.
# TSAN adds the label "tsan" so that the ThreadSanitizer build runs the cases too.
set_property(GLOBAL PROPERTY VQ_TSAN_TEST_TARGETS "")

function(vq_add_gtest name)
  cmake_parse_arguments(T "TSAN" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set(labels ${T_LABELS})
  if(T_TSAN)
    list(APPEND labels tsan)
    set_property(GLOBAL APPEND PROPERTY VQ_TSAN_TEST_TARGETS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VQ_USB=none;${T_ENV}")
endfunction()

# vq_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable; built with everything, never run by CTest.
function(vq_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()
