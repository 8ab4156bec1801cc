# Turns data/xml_<name>.xml into string constants of one generated source file,
# so the five built-in balance tables travel inside the binary.
function(pi_embed_tables out)
  set(names ${ARGN})
  set(deps)
  foreach(n ${names})
    list(APPEND deps ${CMAKE_SOURCE_DIR}/data/xml_${n}.xml)
  endforeach()
  string(REPLACE ";" "," names_csv "${names}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DSRC=${CMAKE_SOURCE_DIR}/data -DNAMES=${names_csv}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedDataRun.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/EmbedDataRun.cmake
    COMMENT "Embedding the built-in balance tables")
endfunction()
