# The soak run (soak/): the whole game through its menus, song after song,
# in the test build (so under the sanitizers when they are on). `./test`
# runs a short form; tools/soak runs the long one.
file(GLOB soak_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/soak/*.cpp)
# The verdict and the conversion of raw readings read nothing of the
# process: their tests (tests/soak) feed them readings of their own.
set(soak_verdict_sources ${CMAKE_SOURCE_DIR}/soak/Reading.cpp ${CMAKE_SOURCE_DIR}/soak/Verdict.cpp)
list(REMOVE_ITEM soak_sources ${soak_verdict_sources})
add_library(soak_verdict STATIC ${soak_verdict_sources})
target_include_directories(soak_verdict PUBLIC ${CMAKE_SOURCE_DIR}/soak)
target_link_libraries(test_soak PRIVATE soak_verdict)
# The count of the driver's heap, tested with a library that stands in for
# the driver: named as the count knows the driver's libraries, allocating as
# they do. The count replaces operator new, so it stays out of unity files.
set(soak_driver_heap ${CMAKE_SOURCE_DIR}/soak/DriverHeap.cpp)
set_source_files_properties(${soak_driver_heap} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
add_library(soak_stand_in_driver SHARED ${CMAKE_SOURCE_DIR}/tests/soak/driver/StandInDriver.c)
set_target_properties(soak_stand_in_driver PROPERTIES OUTPUT_NAME pxe_stand_in_mesa)
target_sources(test_soak PRIVATE ${soak_driver_heap})
target_link_libraries(test_soak PRIVATE soak_stand_in_driver)
add_executable(soak ${soak_sources})
# The test support gives the run a data folder of its own (the save slot it
# writes) and keeps libraries loaded for the leak checker's stacks.
target_link_libraries(soak PRIVATE game soak_verdict "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_support>")
if(NOT PXE_ASSET_ROOT)
  set(PXE_ASSET_ROOT ${CMAKE_SOURCE_DIR}/gen)
endif()
target_compile_definitions(soak PRIVATE SOAK_DEFAULT_TREE="${PXE_ASSET_ROOT}")
set_target_properties(soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Each short run plays in a copy of the tree of its own, made before and
# removed after: the game writes into its asset folder (the StepMania charts
# it converts), and the generated tree is left as it was.
set(soak_runs real scripted plain)
set(soak_trees)
foreach(run ${soak_runs})
  list(APPEND soak_trees ${CMAKE_BINARY_DIR}/soak-tree-${run})
endforeach()
add_test(NAME soak_tree_copy
  COMMAND sh -c "from=\"$0\"; for to in \"$@\"; do rm -rf \"$to\" && if [ -d \"$from\" ]; then cp -a \"$from\" \"$to\"; fi || exit 1; done"
    ${PXE_ASSET_ROOT} ${soak_trees})
add_test(NAME soak_tree_removal COMMAND ${CMAKE_COMMAND} -E rm -rf ${soak_trees})
set_tests_properties(soak_tree_copy PROPERTIES FIXTURES_SETUP soak_tree FIXTURES_REQUIRED "${test_fixtures_all}")
set_tests_properties(soak_tree_removal PROPERTIES FIXTURES_CLEANUP soak_tree)
# The short form in three runs side by side: the short song once on the
# real clock, its sound on the audio thread, the window drawn every 20th
# frame; and each song of the short cycle (a scripted song, the short song)
# four times over on the stepped clock, compared like for like from the
# second play to the fourth. Those draw nothing: the
# software GL's own allocations (texture storage it lets go of when it gets
# round to it) move the live heap by megabytes from one reading to the next,
# where the game's own allocations alone read the same within a few kB.
add_test(NAME soak_short_real COMMAND soak 1 --short --draw-every 20 --tree ${CMAKE_BINARY_DIR}/soak-tree-real
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME soak_short_scripted
  COMMAND soak 4 --short --from 1 --cycle-only 0 --draw-every 0 --tree ${CMAKE_BINARY_DIR}/soak-tree-scripted
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME soak_short_plain
  COMMAND soak 4 --short --from 1 --cycle-only 1 --draw-every 0 --tree ${CMAKE_BINARY_DIR}/soak-tree-plain
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
# Each takes about a minute on a quiet machine; the bound is sized for one
# whose every core is busy with other work, where the real-clock song's
# frames outgrow the longest step the game takes and its time falls behind
# the wall's (start-up alone has taken five times its quiet time).
# The sanitizer's quarantine as tools/soak keeps it (16 MB): with the
# default 256 MB, its bookkeeping outside the heap keeps growing by a few
# hundred kB a song while the quarantine fills, in the figure judged here.
set_tests_properties(soak_short_real soak_short_scripted soak_short_plain PROPERTIES
  ENVIRONMENT "${test_env};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=16"
  FIXTURES_REQUIRED soak_tree
  SKIP_RETURN_CODE 77
  TIMEOUT 1800)
