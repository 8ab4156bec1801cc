# The layers of cmake/layers.txt as the build sees them: the folders of each layer
# read from the table (the layer check reads the same file), a library built from the
# sources of a layer's folders, and the list of the game's libraries with the ones
# each links, which the link-layer test holds their symbols to.

# Sets PI_LAYER_<id>_DIRS for every layer of the table, <id> the layer's name as a C
# identifier ("front ends" -> front_ends); the lines that say what a folder uses are
# the include check's alone.
function(pi_read_layers file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)" OR NOT line MATCHES "^([^:]+):(.*)$")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" name)
    set(rest "${CMAKE_MATCH_2}")
    if(name MATCHES " uses( only)?$")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${name}" id)
    separate_arguments(dirs UNIX_COMMAND "${rest}")
    set(PI_LAYER_${id}_DIRS ${dirs} PARENT_SCOPE)
  endforeach()
endfunction()

# The .cpp files directly inside the given folders of the source tree.
function(pi_folder_sources out)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB dir_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${dir_src})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# pi_layer_library(target FOLDERS dir... [SOURCES extra...]): a static library of the
# folders' sources (and any extra ones, such as generated files).
function(pi_layer_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;SOURCES")
  pi_folder_sources(src ${arg_FOLDERS})
  add_library(${target} STATIC ${src} ${arg_SOURCES})
endfunction()

# Writes `out`: one line for each static library of the game (a target named pi_...),
# "name file: linked linked ...", the linked ones being the game's libraries it links
# directly or through another.
function(pi_write_library_list out)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  set(libs)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^pi_" AND type STREQUAL "STATIC_LIBRARY")
      list(APPEND libs ${t})
    endif()
  endforeach()
  set(content)
  foreach(lib ${libs})
    set(seen)
    set(todo ${lib})
    while(todo)
      list(POP_FRONT todo t)
      get_target_property(linked ${t} LINK_LIBRARIES)
      if(NOT linked)
        continue()
      endif()
      foreach(l ${linked})
        if(TARGET ${l} AND NOT l IN_LIST seen)
          list(APPEND seen ${l})
          list(APPEND todo ${l})
        endif()
      endforeach()
    endwhile()
    list(FILTER seen INCLUDE REGEX "^pi_")
    list(FILTER seen EXCLUDE REGEX "^${lib}$")
    list(JOIN seen " " seen_text)
    string(APPEND content "${lib} $<TARGET_FILE:${lib}>: ${seen_text}\n")
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT "${content}")
endfunction()
