# One test executable per folder under tests/ (tests/pxe/util -> test_pxe_util),
# each registered as one CTest test. Tests link the whole stack.
find_package(GTest REQUIRED)
file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(REMOVE_ITEM test_sources ${support_sources})
set(test_dirs "")
# ThreadSanitizer runs the longest test programs several times slower.
if(PXE_TSAN)
  set(test_timeout 2400)
else()
  set(test_timeout 600)
endif()
foreach(src ${test_sources})
  get_filename_component(d ${src} DIRECTORY)
  list(APPEND test_dirs ${d})
endforeach()
list(REMOVE_DUPLICATES test_dirs)

add_library(test_support STATIC ${support_sources})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# Tests write their PNG fixtures with stb_image_write.
target_link_libraries(test_support PUBLIC game dep::stb)

# What every test runs with: no display or sound hardware, the source tree
# (for the generated assets), the leak checker's suppressions.
set(test_env "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;PXE_SOURCE_DIR=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")

# Shards of the test programs that play songs: under the sanitizers, on a
# machine busy with other work, each shard should take well under half of
# its time limit.
set(test_shards_game/play 12)
set(test_shards_game/menus 5)
set(test_shards_game/editor 5)
set(test_shards_game/lua 4)
set(test_shards_game/settings 2)
set(test_shards_tools 4)
# Tests too long to share a shard with others run as entries of their own
# (named by their index in the list), and the shards leave them out: the tool
# tests that each generate the whole asset tree would otherwise generate it
# once in every shard.
set(test_alone_game/play "RealClockSongTest.*" "PlayAtTheLimitsTest.*")
set(test_alone_game/lua "ScriptedSongTest.EveryHookRunsThroughASongAndTheScriptLeavesWithIt")
set(test_alone_tools "Generator.*")

# The tool tests read one generated tree, made once per run before any of
# them (generating it takes every core for a while) and removed after.
set(tools_tree ${CMAKE_BINARY_DIR}/tools-test-tree)
add_test(NAME tools_tree_make
  COMMAND assetgen --manifest ${CMAKE_SOURCE_DIR}/tools/assets/manifest.json --out ${tools_tree} --force)
set_tests_properties(tools_tree_make PROPERTIES FIXTURES_SETUP tools_tree TIMEOUT ${test_timeout})
add_test(NAME tools_tree_remove COMMAND ${CMAKE_COMMAND} -E rm -rf ${tools_tree})
set_tests_properties(tools_tree_remove PROPERTIES FIXTURES_CLEANUP tools_tree)
set(test_env_tools "PXE_TOOLS_TEST_TREE=${tools_tree}")
set(test_fixture_tools tools_tree)

# Test programs read the generated asset tree in the source folder (gen/,
# where the `assets` target writes it), and every one of them requires it, so
# that ctest brings it up to date before the first of them in any build
# folder, whichever tests it was asked for. The generator returns at once
# when its stamp says the tree is current.
set(test_fixtures_all)
if(TARGET assetgen)
  add_test(NAME asset_tree
    COMMAND assetgen --manifest ${CMAKE_SOURCE_DIR}/tools/assets/manifest.json --out ${CMAKE_SOURCE_DIR}/gen)
  set_tests_properties(asset_tree PROPERTIES FIXTURES_SETUP asset_tree TIMEOUT ${test_timeout})
  set(test_fixtures_all asset_tree)
endif()

foreach(d ${test_dirs})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" tname "test_${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
  add_executable(${tname} ${srcs})
  # Whole archive: the support objects are needed for what they replace, not
  # for anything a test calls.
  target_link_libraries(${tname} PRIVATE game "$<LINK_LIBRARY:WHOLE_ARCHIVE,test_support>" GTest::gtest
                        GTest::gtest_main)
  # The folders that play whole songs run as several shards side by side, so
  # that a parallel ctest is not left waiting on one long executable.
  set(shards 1)
  if(DEFINED test_shards_${rel})
    set(shards ${test_shards_${rel}})
  endif()
  set(env "${test_env}")
  if(DEFINED test_env_${rel})
    list(APPEND env ${test_env_${rel}})
  endif()
  set(rest_env "${env}")
  set(entries)
  if(DEFINED test_alone_${rel})
    set(index 0)
    foreach(filter ${test_alone_${rel}})
      add_test(NAME ${tname}_alone_${index} COMMAND ${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${tname}_alone_${index} PROPERTIES
        ENVIRONMENT "${env};GTEST_FILTER=${filter}" TIMEOUT ${test_timeout})
      list(APPEND entries ${tname}_alone_${index})
      math(EXPR index "${index} + 1")
    endforeach()
    list(JOIN test_alone_${rel} ":" others)
    set(rest_env "${env};GTEST_FILTER=-${others}")
  endif()
  if(shards EQUAL 1)
    add_test(NAME ${tname} COMMAND ${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${tname} PROPERTIES ENVIRONMENT "${rest_env}" TIMEOUT ${test_timeout})
    list(APPEND entries ${tname})
  else()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${tname}_${i} COMMAND ${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${tname}_${i} PROPERTIES
        ENVIRONMENT "${rest_env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}" TIMEOUT ${test_timeout})
      list(APPEND entries ${tname}_${i})
    endforeach()
  endif()
  set(fixtures ${test_fixtures_all})
  if(DEFINED test_fixture_${rel})
    list(APPEND fixtures ${test_fixture_${rel}})
  endif()
  if(fixtures)
    set_tests_properties(${entries} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
endforeach()
