# The layers of layers.txt in the build. Each folder of the core is one
# library, linked to the libraries of the folders its line of layers.txt
# names. Includes name files by their path from the root, which every
# library's users see; what a folder may include is checked by the
# structure test (tools/layers), not by the compiler:
#   selv_layer_library(FOLDER [SOURCES...])  the folder's library, selv_NAME
#                                            (header-only without sources)
#   selv_link_layers(TARGET FOLDER)          links TARGET like FOLDER's line
# The global property SELV_LAYER_LIBRARIES lists the libraries with sources.
# A folder's library is named for its last part: "render/" is selv_render,
# "backends/headless/" selv_headless.
file(STRINGS ${CMAKE_SOURCE_DIR}/layers.txt SELV_LAYER_LINES REGEX "^[a-z]")

function(selv_layer_target folder out)
  string(REGEX REPLACE "/$" "" path "${folder}")
  get_filename_component(name "${path}" NAME)
  set(${out} selv_${name} PARENT_SCOPE)
endfunction()

# The folders FOLDER's line names.
function(selv_layer_includes folder out)
  foreach(line IN LISTS SELV_LAYER_LINES)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 1 named)
    if(named STREQUAL folder)
      set(below "")
      list(LENGTH fields count)
      if(count GREATER 2)
        list(SUBLIST fields 2 -1 below)
      endif()
      set(${out} "${below}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "layers.txt has no line for ${folder}")
endfunction()

function(selv_link_layers target folder)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
  endif()
  selv_layer_includes(${folder} below)
  foreach(named IN LISTS below)
    selv_layer_target(${named} library)
    # Folders are added bottom up, so a folder below is always there.
    if(NOT TARGET ${library})
      message(FATAL_ERROR "${folder} links ${named}, whose library ${library} is not defined (yet)")
    endif()
    target_link_libraries(${target} ${scope} ${library})
  endforeach()
endfunction()

function(selv_layer_library folder)
  selv_layer_target(${folder} library)
  if(ARGN)
    add_library(${library} STATIC ${ARGN})
    target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY SELV_LAYER_LIBRARIES ${library})
  else()
    add_library(${library} INTERFACE)
    target_include_directories(${library} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
  selv_link_layers(${library} ${folder})
endfunction()
