# A sanitizer build of our own (not in CI) in which only chosen sources of the library and
# chosen targets are compiled with the sanitizer; everything else keeps the plain Debug
# flags and so comes out of the shared compiler cache, and every program links the
# sanitizer's runtime. On a loaded machine a build of the whole library with the sanitizer
# takes hours; the threads and the links are where the sanitizers find what they find.
# A race is seen only between two instrumented accesses, so the list names both sides of
# what threads share (the provider threads, the database workers, the archiver, the clock).
#
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
#     -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
#     "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold -fsanitize=thread" \
#     "-DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=gold -fsanitize=thread" \
#     -DCMAKE_PROJECT_INCLUDE=$PWD/scripts/sanitizers/instrument.cmake \
#     "-DWEM_SANITIZE_FLAGS=-O1;-g1;-fno-omit-frame-pointer;-fsanitize=thread"
#
# WEM_SANITIZE_SOURCES: library sources (globs relative to the source folder) to instrument;
# WEM_SANITIZE_TARGETS: other targets instrumented whole. Both have defaults below.

set(WEM_SANITIZE_FLAGS "" CACHE STRING "Compile options of the instrumented sources")
set(WEM_SANITIZE_SOURCES
    "providers/comm/*.cpp;providers/db/*.cpp;providers/db/fb/*.cpp;core/workerthreads.cpp;core/wemclock.cpp;core/wemtimer.cpp;core/scriptwatchdog.cpp;core/quitsignals.cpp;core/wemsystemlogger.cpp;core/classlogger.cpp;thermo/dptermoarc.cpp;thermo/dptermoarcthread.cpp;thermo/dptermodb.cpp;messages/historyloader.cpp;messages/taghistsnapshot.cpp"
    CACHE STRING "Library sources compiled with WEM_SANITIZE_FLAGS")
set(WEM_SANITIZE_TARGETS "kvbussimlib;tnsvrsimlib;modulesimlib;kvbussim;tnsvrsim;modulesim"
    CACHE STRING "Targets compiled with WEM_SANITIZE_FLAGS whole")

function(wem_sanitize_chosen)
  if(NOT WEM_SANITIZE_FLAGS)
    message(FATAL_ERROR "instrument.cmake: WEM_SANITIZE_FLAGS is empty")
  endif()
  set(chosen)
  foreach(pattern IN LISTS WEM_SANITIZE_SOURCES)
    file(GLOB found "${CMAKE_SOURCE_DIR}/${pattern}")
    list(APPEND chosen ${found})
  endforeach()
  get_target_property(sources wemlib SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(source IN_LIST chosen)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS ${WEM_SANITIZE_FLAGS})
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  foreach(target IN LISTS WEM_SANITIZE_TARGETS)
    if(TARGET ${target})
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS ${WEM_SANITIZE_FLAGS})
    endif()
  endforeach()
  # ThreadSanitizer does not see QtCore's locks; the programs run with this library
  # preloaded (scripts/sanitizers/tsan.supp tells how).
  if(WEM_SANITIZE_FLAGS MATCHES "-fsanitize=thread")
    # Built apart from the project's link flags: it must not pull the sanitizer's runtime
    # into the programs without it (isql, the Firebird server) that inherit the preload.
    set(dir ${CMAKE_SOURCE_DIR}/scripts/sanitizers)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/libwemqtsynctsan.so
      COMMAND ${CMAKE_CXX_COMPILER} -O1 -g -fPIC -shared -o ${CMAKE_BINARY_DIR}/libwemqtsynctsan.so
              ${dir}/qtsynctsan.cpp -Wl,--version-script=${dir}/qtsynctsan.map -ldl
      DEPENDS ${dir}/qtsynctsan.cpp ${dir}/qtsynctsan.map)
    add_custom_target(wemqtsynctsan ALL DEPENDS ${CMAKE_BINARY_DIR}/libwemqtsynctsan.so)
  endif()
  message(STATUS "Sanitizer: ${count} library sources and targets ${WEM_SANITIZE_TARGETS} with ${WEM_SANITIZE_FLAGS}")
endfunction()

# At the end of the top folder, when the library has all its sources.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wem_sanitize_chosen)
