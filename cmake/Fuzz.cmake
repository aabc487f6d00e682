# One harness per reader of outside data, fuzz/harness/<name>.cpp.
#
# Each becomes a replay program (harness + fuzz/ReplayMain.cpp) and a CTest
# test "fuzz_replay_<name>" that feeds it, once each, its seeds in
# fuzz/corpus/<name>/, the reproducers tests/fixtures/bad-inputs/<name>-*
# and the generated tree's files that fuzz/seeds.txt lists: a plain
# regression test for any compiler and sanitizer build.
#
# With PXE_FUZZ=ON (clang only; a build folder of its own, see tools/fuzz)
# each also becomes a libFuzzer target "fuzz_<name>".
file(GLOB harness_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/harness/*.cpp)

# Seed places per harness, from fuzz/seeds.txt.
file(STRINGS ${CMAKE_SOURCE_DIR}/fuzz/seeds.txt seed_lines REGEX "^[a-z]")
function(pxe_fuzz_seeds harness out)
  set(places "")
  foreach(line ${seed_lines})
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields name)
    if(name STREQUAL harness)
      foreach(place ${fields})
        list(APPEND places ${CMAKE_SOURCE_DIR}/${place})
      endforeach()
    endif()
  endforeach()
  set(${out} ${places} PARENT_SCOPE)
endfunction()

foreach(src ${harness_sources})
  get_filename_component(h ${src} NAME_WE)
  if(PXE_FUZZ)
    add_executable(fuzz_${h} ${src})
    target_link_libraries(fuzz_${h} PRIVATE game)
    target_link_options(fuzz_${h} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(fuzz_${h} PRIVATE PXE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_include_directories(fuzz_${h} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(fuzz_${h} PRIVATE PXE_FUZZ_ENGINE)
    set_target_properties(fuzz_${h} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
  if(PXE_BUILD_TESTS)
    add_executable(replay_${h} ${src} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(replay_${h} PRIVATE game)
    # A harness that plays a song finds the generated tree and the test
    # game harness beside the sources.
    target_compile_definitions(replay_${h} PRIVATE PXE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_include_directories(replay_${h} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The replay's main asks whether the harness has its optional set-up:
    # compiled in one unit with the harness, the answer is known and warned of.
    set_target_properties(replay_${h} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz UNITY_BUILD OFF)
    pxe_fuzz_seeds(${h} seeds)
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${h}/)
    add_test(NAME fuzz_replay_${h}
             COMMAND replay_${h} ${corpus} ${CMAKE_SOURCE_DIR}/tests/fixtures/bad-inputs:${h}-* ${seeds}
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(fuzz_replay_${h} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
      FIXTURES_REQUIRED "${test_fixtures_all}"
      TIMEOUT 600)
  endif()
endforeach()
