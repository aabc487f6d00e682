# One benchmark executable per file under bench/.
find_package(benchmark REQUIRED)
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${bench_sources})
  get_filename_component(n ${src} NAME_WE)
  add_executable(bench_${n} ${src})
  target_link_libraries(bench_${n} PRIVATE game benchmark::benchmark)
  # The generated asset tree is found from any working folder.
  target_compile_definitions(bench_${n} PRIVATE PXE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Shared helpers of tests and benchmarks (heap counting).
  target_include_directories(bench_${n} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endforeach()
