# Fuzz targets of the wire parsers.
#
# wem_add_fuzz_target(<name> <entry source> <corpus dir> [INSTRUMENT <source>...])
#
# <entry source> defines LLVMFuzzerTestOneInput. The entry and the corpus are relative to the
# calling folder, the INSTRUMENT sources to the project's root.
#
# Every build makes fuzzcorpus_<name>: the entry under a plain main that feeds it each file
# of <corpus dir>, registered as the CTest test fuzz/<name>. So every test run, with any
# compiler, puts the parser through its seeds; a seed that crashes it or trips one of the
# entry's checks fails the test.
#
# When the compiler is clang with libFuzzer (configure a build folder of its own with
# CC=clang CXX=clang++) and WEM_BUILD_FUZZERS is on, fuzz_<name> is made as well: the same
# entry linked with -fsanitize=fuzzer,address,undefined. wemlib stays uninstrumented (the
# program and the tests link it), so the parser's own sources are named after INSTRUMENT and
# compiled into the fuzzer once more with coverage; their copies take precedence over the
# library's. Run it by hand on a copy of the corpus, which it extends:
#     cp -r <corpus dir> /tmp/c && ./fuzz_<name> -max_total_time=60 /tmp/c

option(WEM_BUILD_FUZZERS "Build libFuzzer programs when the compiler is clang" ON)

set(WEM_FUZZ_DRIVER ${PROJECT_SOURCE_DIR}/tests/support/fuzzcorpusmain.cpp)
set(WEM_FUZZ_SANITIZERS -fsanitize=fuzzer,address,undefined)

set(WEM_HAVE_LIBFUZZER OFF)
if(WEM_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS ${WEM_FUZZ_SANITIZERS})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${WEM_FUZZ_SANITIZERS})
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
  ]] WEM_LIBFUZZER_WORKS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(WEM_LIBFUZZER_WORKS)
    set(WEM_HAVE_LIBFUZZER ON)
  endif()
endif()
if(WEM_BUILD_FUZZERS AND NOT WEM_HAVE_LIBFUZZER)
  message(STATUS "libFuzzer programs not built: they need clang (CC=clang CXX=clang++); "
                 "the seed corpora still run as tests")
endif()

function(wem_add_fuzz_target name entry corpus)
  cmake_parse_arguments(PARSE_ARGV 3 FUZZ "" "" "INSTRUMENT")
  get_filename_component(entry_path ${entry} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(corpus_path ${corpus} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  add_executable(fuzzcorpus_${name} ${entry_path} ${WEM_FUZZ_DRIVER})
  target_link_libraries(fuzzcorpus_${name} PRIVATE wemlib)
  set_target_properties(fuzzcorpus_${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
  add_test(NAME fuzz/${name} COMMAND fuzzcorpus_${name} ${corpus_path})
  set_tests_properties(fuzz/${name} PROPERTIES TIMEOUT 300)

  if(WEM_HAVE_LIBFUZZER)
    set(instrumented)
    foreach(f IN LISTS FUZZ_INSTRUMENT)
      get_filename_component(p ${f} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
      list(APPEND instrumented ${p})
    endforeach()
    add_executable(fuzz_${name} ${entry_path} ${instrumented})
    target_link_libraries(fuzz_${name} PRIVATE wemlib)
    target_compile_options(fuzz_${name} PRIVATE ${WEM_FUZZ_SANITIZERS})
    target_link_options(fuzz_${name} PRIVATE ${WEM_FUZZ_SANITIZERS})
    set_target_properties(fuzz_${name} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
  endif()
endfunction()
