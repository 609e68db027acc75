# The layering rule of src/, checked over every #include "<folder>/..." of
# src/**/*.h and src/**/*.cpp:
#
#   platform <- model <- annotation <- render <- files <- mainwindow <- tools
#            <- {selection, architecture, exchange, macro, symbols, pictures} <- app
#
# A folder includes its own headers and those of lower layers, never a
# higher layer's. The five folders of the last window layer may include each
# other as long as no cycle forms between them. Fails with the offending
# files listed; prints the folder graph.
#
#   cmake -DSRC=<src folder> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P check_layers.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(layers platform model annotation render files mainwindow tools "selection architecture exchange macro symbols pictures" app)
set(rank 0)
set(folders)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" members "${layer}")
  foreach(f IN LISTS members)
    set(rank_${f} ${rank})
    list(APPEND folders ${f})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
list(SORT files)
set(faults)
set(edges)
foreach(rel IN LISTS files)
  string(REGEX MATCH "^[^/]+" from "${rel}")
  if(NOT DEFINED rank_${from})
    list(APPEND faults "${rel}: folder '${from}' has no place in the layers (add it to check_layers.cmake)")
    continue()
  endif()
  file(STRINGS "${SRC}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from OR NOT DEFINED rank_${to})
      continue()
    endif()
    if(rank_${to} GREATER rank_${from})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" header "${line}")
      list(APPEND faults "${rel}: includes ${header}, a higher layer (${to} builds on ${from}, not the reverse)")
    endif()
    list(APPEND edges "${from}>${to}")
    if(NOT DEFINED count_${from}_${to})
      set(count_${from}_${to} 0)
    endif()
    math(EXPR count_${from}_${to} "${count_${from}_${to}} + 1")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES edges)
list(SORT edges)

message(STATUS "Folder includes (from -> to: number of #include lines):")
foreach(e IN LISTS edges)
  string(REPLACE ">" ";" pair "${e}")
  list(GET pair 0 a)
  list(GET pair 1 b)
  message(STATUS "  ${a} -> ${b}: ${count_${a}_${b}}")
endforeach()

# Cycles: take away folders that include no remaining folder until none is
# left; what cannot be taken away lies on a cycle.
set(remaining ${folders})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(f IN LISTS remaining)
    set(leaf TRUE)
    foreach(e IN LISTS edges)
      string(REPLACE ">" ";" pair "${e}")
      list(GET pair 0 a)
      list(GET pair 1 b)
      if(a STREQUAL f AND b IN_LIST remaining)
        set(leaf FALSE)
        break()
      endif()
    endforeach()
    if(leaf)
      list(REMOVE_ITEM remaining ${f})
      set(changed TRUE)
    endif()
  endforeach()
endwhile()
if(remaining)
  string(REPLACE ";" ", " on_cycle "${remaining}")
  list(APPEND faults "include cycle: these folders lie on a cycle or include one that does: ${on_cycle}")
endif()

if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "Layering faults:\n  ${text}")
endif()
message(STATUS "Layering holds: no include reaches a higher layer, no folder cycle.")
