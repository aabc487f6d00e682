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
  if(shards EQUAL 1)
    add_test(NAME ${tname} COMMAND ${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${tname} PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT ${test_timeout})
  else()
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${tname}_${i} COMMAND ${tname} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${tname}_${i} PROPERTIES
        ENVIRONMENT "${test_env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}" TIMEOUT ${test_timeout})
    endforeach()
  endif()
endforeach()
