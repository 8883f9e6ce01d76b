# cmake -DSTAGE=<staged tree> -DTREE=<folder> -DLEFT_OUT=<list file> -P RunTree.cmake
# Makes TREE a runnable tree of only what the program's build stages: each entry of
# STAGE/bin/release except the files LEFT_OUT names, one per line, is linked in; the
# program itself is a hard link (it finds its libraries and media beside its own path)
# and the media folder is the staged one.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${TREE})
file(MAKE_DIRECTORY ${TREE}/bin/release)
file(STRINGS ${LEFT_OUT} left_out)
set(bin ${STAGE}/bin/release)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${bin} ${bin}/*)
foreach(entry IN LISTS entries)
  if("${bin}/${entry}" IN_LIST left_out)
    continue()
  endif()
  if(entry STREQUAL "lumora")
    file(CREATE_LINK ${bin}/${entry} ${TREE}/bin/release/${entry} COPY_ON_ERROR)
  else()
    file(CREATE_LINK ${bin}/${entry} ${TREE}/bin/release/${entry} SYMBOLIC)
  endif()
endforeach()
file(CREATE_LINK ${STAGE}/media ${TREE}/media SYMBOLIC)
