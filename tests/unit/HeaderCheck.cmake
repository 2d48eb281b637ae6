# Every header of the core, of the platform boundary and of the media layer
# compiles on its own:
# one generated source per header, built into an object library.
file(GLOB SELV_PUBLIC_HEADERS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/plugin/*.h ${CMAKE_SOURCE_DIR}/window/*.h ${CMAKE_SOURCE_DIR}/dialog/*.h
  ${CMAKE_SOURCE_DIR}/pluginstate/*.h ${CMAKE_SOURCE_DIR}/render/*.h ${CMAKE_SOURCE_DIR}/state/*.h
  ${CMAKE_SOURCE_DIR}/palette/*.h ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/backends/headless/*.h
  ${CMAKE_SOURCE_DIR}/media/*/*.h ${CMAKE_SOURCE_DIR}/eventscript/*.h)
set(SELV_HEADER_SOURCES "")
foreach(header ${SELV_PUBLIC_HEADERS})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
  string(MAKE_C_IDENTIFIER ${relative} name)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/headers/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${relative}\"\n")
  list(APPEND SELV_HEADER_SOURCES ${source})
endforeach()
add_library(selv_header_check OBJECT ${SELV_HEADER_SOURCES})
target_include_directories(selv_header_check PRIVATE ${CMAKE_SOURCE_DIR})
# Usage requirements (include folders of the libraries the headers name).
target_link_libraries(selv_header_check PRIVATE selv_headless selv_media)
