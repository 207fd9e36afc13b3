# Embeds files into a target as resources found with platform::FindResource.
#
#   tovir_embed_resources(<target> [MODULE <name>] RESOURCES <id> <type> <file> ...)
#
# Each triple embeds one file under a 16-bit identifier and a type name; relative file
# paths are taken from the calling folder. MODULE defaults to "" (the program's own).
# The generated source registers the blocks at start-up, so add it to an executable (or
# make sure the linker keeps it).
set(TOVIR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResourcesScript.cmake)

function(tovir_embed_resources target)
  cmake_parse_arguments(ARG "" "MODULE" "RESOURCES" ${ARGN})
  list(LENGTH ARG_RESOURCES count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "tovir_embed_resources: RESOURCES takes <id> <type> <file> triples")
  endif()
  set(items)
  set(files)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR t "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET ARG_RESOURCES ${i} id)
    list(GET ARG_RESOURCES ${t} type)
    list(GET ARG_RESOURCES ${f} file)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND items "${id}|${type}|${file}")
    list(APPEND files ${file})
  endforeach()
  string(REPLACE ";" "," items "${items}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DMODULE=${ARG_MODULE}" "-DITEMS=${items}"
            -P ${TOVIR_EMBED_SCRIPT}
    DEPENDS ${files} ${TOVIR_EMBED_SCRIPT}
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
