# vq_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TSAN])
# Builds one GoogleTest executable and registers its cases with CTest.
# TSAN marks the label with "_tsan" so that the ThreadSanitizer build runs the cases too.
set_property(GLOBAL PROPERTY VQ_TSAN_TEST_TARGETS "")

function(vq_add_gtest name)
  cmake_parse_arguments(T "TSAN" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} vq_test_support GTest::gtest GTest::gmock Threads::Threads)
  # The test environment (offscreen Qt, no USB device, and ENV's NAME=value items) is set by
  # test_main.cpp: CTest properties lose list separators on the way through test discovery.
  list(JOIN T_ENV "|" env)
  target_compile_definitions(${name} PRIVATE "VQ_TEST_ENV=\"${env}\"")
  # One label per executable (discovery keeps only one); "_tsan" marks the executables that
  # the ThreadSanitizer run takes (ctest -L matches labels as regular expressions).
  list(JOIN T_LABELS "_" labels)
  if(T_TSAN)
    string(APPEND labels "_tsan")
    set_property(GLOBAL APPEND PROPERTY VQ_TSAN_TEST_TARGETS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${labels}")
endfunction()

# vq_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable; built with everything, never run by CTest.
function(vq_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()
