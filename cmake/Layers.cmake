# A layer is every .cpp below its folder, built into one shared library.
# New files join their layer on the next configure (CONFIGURE_DEPENDS).
#
#   pxe_add_layer(<name> <folder> [LOWER <layer>...])
#
# The library links its lower layers and nothing reaches it from above, and
# two rules keep it so at build time:
# - it sees only its own and its lower layers' headers: its include folder
#   (<build>/layers/<name>) holds one link per visible layer, so including a
#   higher layer's header fails to compile;
# - it links with --no-undefined, so a call into a higher layer that dodges
#   the headers (a hand-written declaration) fails to link.
function(pxe_add_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LOWER")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  # Shared, so that every class registers itself by name at load time.
  add_library(${name} SHARED ${sources})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)

  set(view ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(visible ${name} ${arg_LOWER})
    get_property(folder GLOBAL PROPERTY pxe_layer_folder_${visible})
    if(visible STREQUAL name)
      set(folder ${dir})
    elseif(NOT folder)
      message(FATAL_ERROR "layer ${name}: lower layer ${visible} is not declared before it")
    endif()
    get_filename_component(link_name ${folder} NAME)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${link_name} SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY pxe_layer_folder_${name} ${dir})
  target_include_directories(${name} PUBLIC ${view})
  if(arg_LOWER)
    target_link_libraries(${name} PUBLIC ${arg_LOWER})
  endif()
endfunction()
