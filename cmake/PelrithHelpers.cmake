# Helpers that register tests, fuzz targets and benchmarks the same way everywhere.

# The test programs' own code (their sources, the precompiled header they share
# and their fixtures) takes these compile options after the tree's flags; the
# code under test keeps the tree's. Most test code drives the code under test
# and checks what comes back: the presets compile it at -O0, in about three
# fifths of the CPU time of -O1. The image library's tests (label "library")
# also work out their expected pictures pixel by pixel, which at -O0 under the
# sanitizers took two to four times as long to run as it saved to compile:
# they take PELRITH_LIBRARY_TEST_CODE_OPTIONS instead.
set(PELRITH_TEST_CODE_OPTIONS "" CACHE STRING "Compile options of the tests' own sources, after the tree's flags")
set(PELRITH_LIBRARY_TEST_CODE_OPTIONS "" CACHE STRING
  "Compile options of the image library's tests' own sources, after the tree's flags")

# pelrith_test_code(<target> [LIBRARY]): the target is test code (see above);
# LIBRARY: of the image library's tests.
function(pelrith_test_code target)
  cmake_parse_arguments(ARG "LIBRARY" "" "" ${ARGN})
  if(ARG_LIBRARY)
    separate_arguments(_options NATIVE_COMMAND "${PELRITH_LIBRARY_TEST_CODE_OPTIONS}")
  else()
    separate_arguments(_options NATIVE_COMMAND "${PELRITH_TEST_CODE_OPTIONS}")
  endif()
  # The fuzzers' coverage counters serve the code they fuzz, not the tests'
  # own code, where they made it compile in two thirds more time.
  if(PELRITH_LIBFUZZER)
    list(APPEND _options -fno-sanitize=fuzzer-no-link)
  endif()
  if(_options)
    target_compile_options(${target} PRIVATE ${_options})
  endif()
endfunction()

# pelrith_test_program_code(<target> <labels...>): a test program's own code,
# with the precompiled header made with the same options.
function(pelrith_test_program_code target)
  if("library" IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM library_test_pch_host)
    pelrith_test_code(${target} LIBRARY)
  else()
    target_precompile_headers(${target} REUSE_FROM test_pch_host)
    pelrith_test_code(${target})
  endif()
endfunction()

# Test programs shared by several tests. A test that names a PROGRAM adds its
# sources to that executable, compiled in one batch and linked once for every
# test that names it, and runs it with --test_sources=<its files>: the cases
# defined in those files, as a program of its own would run them
# (tests/support/test_main.cpp). A test that changes its program by being
# linked in (an allocator replaced, names exported, a library put beside it)
# keeps a program of its own. Without PROGRAM the program is the test's own,
# named after it.
# _pelrith_add_test_program(<name> <program or ""> <labels> SOURCES <files...> [LIBS <first...>])
# registers test <name> on its program (LIBS: linked before the test harness)
# and sets _program, the program's target, in the caller's scope.
function(_pelrith_add_test_program name program labels)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT program)
    add_executable(${name} ${ARG_SOURCES})
    pelrith_test_program_code(${name} ${labels})
    pelrith_test_linker(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support plat_testing GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  else()
    # The precompiled header and the tests' own compile options go by kind.
    if("library" IN_LIST labels)
      set(_kind library)
    else()
      set(_kind other)
    endif()
    if(NOT TARGET ${program})
      add_executable(${program})
      pelrith_test_program_code(${program} ${labels})
      pelrith_test_linker(${program})
      target_link_libraries(${program} PRIVATE ${ARG_LIBS} test_support plat_testing GTest::gtest test_main)
      set_property(TARGET ${program} PROPERTY PELRITH_TEST_CODE_KIND ${_kind})
    endif()
    get_target_property(_program_kind ${program} PELRITH_TEST_CODE_KIND)
    if(NOT _program_kind STREQUAL _kind)
      message(FATAL_ERROR "Test ${name}: the image library's tests and the others do not share program ${program}")
    endif()
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    set(_files "")
    foreach(_source IN LISTS ARG_SOURCES)
      get_filename_component(_path "${_source}" ABSOLUTE)
      file(RELATIVE_PATH _path "${PROJECT_SOURCE_DIR}" "${_path}")
      list(APPEND _files "${_path}")
    endforeach()
    list(JOIN _files "," _files)
    add_test(NAME ${name} COMMAND ${program} --gtest_brief=1 --test_sources=${_files})
    set_property(GLOBAL APPEND PROPERTY PELRITH_SHARED_TEST_PROGRAMS "${name} ${program}")
  endif()
  # The test's own name, for what a test keeps apart from the tests beside it
  # (testing_support::TestName()).
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "PELRITH_TEST_NAME=set:${name}")
  if(program)
    set(_program ${program} PARENT_SCOPE)
  else()
    set(_program ${name} PARENT_SCOPE)
  endif()
endfunction()

# pelrith_add_library_test(<name> SOURCES <files...> [LIBS <targets...>] [PROGRAM <program>])
# A GoogleTest executable linked against the library internals and the platform's
# test harness (plat_testing), labelled "library".
function(pelrith_add_library_test name)
  if(NOT PELRITH_TESTS OR PELRITH_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBS" ${ARGN})
  _pelrith_add_test_program(${name} "${ARG_PROGRAM}" library SOURCES ${ARG_SOURCES} LIBS pelrith_internal)
  target_link_libraries(${_program} PRIVATE ${ARG_LIBS})
  # Each test program gets its own temporary folder, so a test can show that
  # the library left no temporary file behind.
  set(_tmp "${CMAKE_BINARY_DIR}/tmp/${name}")
  file(MAKE_DIRECTORY "${_tmp}")
  set(_env "TMPDIR=${_tmp};ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1")
  if(PELRITH_HAVE_CORPUS)
    # Without a corpus the variable stays unset and corpus cases skip themselves.
    list(APPEND _env "PELRITH_CORPUS_DIR=${PELRITH_CORPUS_DIR}")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS library ENVIRONMENT "${_env}")
endfunction()

# pelrith_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [PROGRAM <program>])
# A GoogleTest executable outside the image library (platform, controls, program),
# linked with the platform's test harness.
function(pelrith_add_test name)
  if(NOT PELRITH_TESTS OR PELRITH_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROGRAM" "SOURCES;LIBS;LABELS" ${ARGN})
  _pelrith_add_test_program(${name} "${ARG_PROGRAM}" "${ARG_LABELS}" SOURCES ${ARG_SOURCES})
  target_link_libraries(${_program} PRIVATE ${ARG_LIBS})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # A screen test runs on the display backend and keeps its pictures in the
  # build tree's artifacts/screen (PELRITH_SCREEN_DIR).
  if("screen" IN_LIST ARG_LABELS)
    target_compile_definitions(${_program} PRIVATE PELRITH_SCREEN_DIR="${CMAKE_BINARY_DIR}/artifacts/screen")
    if(TARGET plat_qt)
      add_dependencies(${_program} plat_qt)
    endif()
  endif()
endfunction()

# pelrith_add_test_support(<name> [LIBRARY] SOURCES <files...> [LIBS <targets...>])
# Fixtures that more than one test program uses: a static library, compiled
# once for the tree and linked by each of those programs (a source is never
# listed in two programs). LIBS are linked publicly. LIBRARY: fixtures of the
# image library's tests (see pelrith_test_code).
function(pelrith_add_test_support name)
  if(NOT PELRITH_TESTS OR PELRITH_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "LIBRARY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_LIBRARY)
    pelrith_test_code(${name} LIBRARY)
  else()
    pelrith_test_code(${name})
  endif()
  target_link_libraries(${name} PUBLIC test_support GTest::gtest ${ARG_LIBS})
endfunction()

# pelrith_add_control_test_host(<name> MODULE <target> PREFIX <prefix> SOURCES <files...>
#                               [LIBS <targets...>])
# The static library a control module's tests share: their host on the
# platform's control host and harness, with the tests' folder and the
# control's public headers (../include) to include, the module's path as
# <prefix>_MODULE_PATH and the tests' build folder as <prefix>_TEST_BINARY_DIR.
# It is test support like any other (pelrith_add_test_support).
function(pelrith_add_control_test_host name)
  cmake_parse_arguments(ARG "" "MODULE;PREFIX" "SOURCES;LIBS" ${ARGN})
  pelrith_add_test_support(${name} SOURCES ${ARG_SOURCES}
    LIBS plat_ctl_testing plat_ctl plat plat_testing ${ARG_LIBS})
  if(NOT TARGET ${name})
    return()
  endif()
  target_include_directories(${name} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/../include
    ${PROJECT_SOURCE_DIR}/platform/ctl/tests)
  target_compile_definitions(${name} PUBLIC
    ${ARG_PREFIX}_MODULE_PATH="$<TARGET_FILE:${ARG_MODULE}>"
    ${ARG_PREFIX}_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(${name} ${ARG_MODULE})
endfunction()

# pelrith_add_fuzzer(<name> SOURCE <file> [SEEDS <folders or files...>] [LIBS <targets...>]
#                   [LABELS <labels...>])
# Trees with libFuzzer (fuzz, sanitize): a libFuzzer binary; the sanitize tree
# also runs it once over fuzz/regressions/<name>/ and the seeds as a test. Other
# builds: a replay program over the same inputs. LIBS are linked beside the
# library internals; LABELS (default "library") join the label "fuzz".
function(pelrith_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "SEEDS;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS library)
  endif()
  set(_inputs)
  if(EXISTS "${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}")
    list(APPEND _inputs "${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}")
  endif()
  if(PELRITH_HAVE_CORPUS)
    foreach(_seed IN LISTS ARG_SEEDS)
      list(APPEND _inputs "${PELRITH_CORPUS_DIR}/${_seed}")
    endforeach()
  endif()
  if(PELRITH_LIBFUZZER)
    add_executable(${name} ${ARG_SOURCE})
    target_link_libraries(${name} PRIVATE pelrith_internal ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    pelrith_test_linker(${name})
    set_property(GLOBAL APPEND PROPERTY PELRITH_FUZZERS ${name})
    if(PELRITH_TESTS AND NOT PELRITH_FUZZ)
      # -runs=0 executes every input once and fuzzes nothing.
      add_test(NAME ${name}_replay COMMAND ${name} -runs=0 -rss_limit_mb=2048 ${_inputs})
      set_tests_properties(${name}_replay PROPERTIES LABELS "${ARG_LABELS};fuzz")
    endif()
    return()
  endif()
  if(NOT PELRITH_TESTS)
    return()
  endif()
  # The replay driver is one object library, compiled once for every target.
  if(NOT TARGET pelrith_fuzz_replay_main)
    add_library(pelrith_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  add_executable(${name}_replay ${ARG_SOURCE} $<TARGET_OBJECTS:pelrith_fuzz_replay_main>)
  target_link_libraries(${name}_replay PRIVATE pelrith_internal ${ARG_LIBS})
  pelrith_test_linker(${name}_replay)
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${_inputs})
  set_tests_properties(${name}_replay PROPERTIES LABELS "${ARG_LABELS};fuzz")
endfunction()

# pelrith_add_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(pelrith_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pelrith_internal benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  add_dependencies(benchmarks ${name})
endfunction()
