# Checks that the program's folders stand in layers: no #include "..." runs
# from a folder into one above it, nor sideways between two folders of the
# same rank. Run as a test:  cmake -DSOURCE_DIR=<checkout> -P IncludeLayers.cmake
#
# An include is looked up as the compiler does: beside the including file,
# then in the folders that targets publish as include directories. A name
# found in more than one of them is an error too, since which one the
# compiler takes then depends on the order of the libraries.
cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()

# Folder and rank, lowest first. The core depends on nothing of ours; the
# shared widget helpers and the component libraries stand above it and below
# every window folder (the news bar on the download library). Quillset's
# renaming engine stands below its windows and beside the program's; a
# sub-folder comes before the folder that holds it.
set(folders
  main/core 0
  main/widgets 1
  cddb 1
  download 1
  newsbar 2
  main/document 3
  renamer/engine 3
  main/adding 4
  main/search 4
  renamer 4
  main/shell 5)

# The core's subject folders and their ranks, lowest first: memory and the
# thread pool, the file routines, texts and paths, the settings file, the
# program-wide state, the catalog format (and what stands beside it), then
# what works on catalogs, up to the exchange with other programs.
set(core_folders
  memory 0
  parallel 0
  files 1
  text 2
  settings 3
  program 4
  catalog 5
  layouts 5
  extensions 5
  scanning 6
  session 6
  opening 6
  search 7
  adding 7
  editor 7
  exchange 8)

function(core_rank path out_sub out_rank)
  set(${out_sub} "" PARENT_SCOPE)
  set(${out_rank} -1 PARENT_SCOPE)
  if(NOT path MATCHES "^main/core/([^/]+)/")
    return()
  endif()
  set(sub ${CMAKE_MATCH_1})
  set(${out_sub} ${sub} PARENT_SCOPE)
  list(FIND core_folders ${sub} i)
  if(i GREATER_EQUAL 0)
    math(EXPR j "${i} + 1")
    list(GET core_folders ${j} rank)
    set(${out_rank} ${rank} PARENT_SCOPE)
  endif()
endfunction()

# The include directories the targets publish.
set(roots main/core main/widgets main/document main/adding main/search cddb download newsbar renamer/engine renamer)
file(GLOB shell_rooms LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/main/shell/*)
foreach(room IN LISTS shell_rooms)
  if(IS_DIRECTORY ${SOURCE_DIR}/${room})
    list(APPEND roots ${room})
  endif()
endforeach()

function(folder_of path out_folder out_rank)
  set(${out_folder} "" PARENT_SCOPE)
  set(${out_rank} -1 PARENT_SCOPE)
  list(LENGTH folders n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET folders ${i} folder)
    math(EXPR j "${i} + 1")
    list(GET folders ${j} rank)
    string(LENGTH "${folder}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${folder}/")
      set(${out_folder} ${folder} PARENT_SCOPE)
      set(${out_rank} ${rank} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(sources)
foreach(top main cddb download newsbar renamer)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  list(APPEND sources ${found})
endforeach()

set(problems 0)
set(arrows 0)
foreach(source IN LISTS sources)
  folder_of(${source} from from_rank)
  if(from STREQUAL "")
    continue()
  endif()
  get_filename_component(here ${source} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(EXISTS ${SOURCE_DIR}/${here}/${name})
      set(targets ${here}/${name})
    else()
      set(targets)
      foreach(root IN LISTS roots)
        if(EXISTS ${SOURCE_DIR}/${root}/${name})
          list(APPEND targets ${root}/${name})
        endif()
      endforeach()
    endif()
    list(LENGTH targets count)
    if(count EQUAL 0)
      continue()  # generated or Qt's own
    endif()
    if(count GREATER 1)
      message(SEND_ERROR "${source}: \"${name}\" is found in more than one folder: ${targets}")
      math(EXPR problems "${problems} + 1")
      continue()
    endif()
    folder_of(${targets} to to_rank)
    # Inside the core, the subject folders stand in layers of their own.
    if(from STREQUAL "main/core" AND to STREQUAL "main/core")
      core_rank(${source} from_sub from_sub_rank)
      core_rank(${targets} to_sub to_sub_rank)
      if(from_sub_rank LESS 0 OR to_sub_rank LESS 0)
        message(SEND_ERROR "${source} includes ${targets}: give every folder of main/core a rank in core_folders")
        math(EXPR problems "${problems} + 1")
      elseif(NOT from_sub STREQUAL to_sub)
        math(EXPR arrows "${arrows} + 1")
        if(to_sub_rank GREATER from_sub_rank)
          message(SEND_ERROR "${source} (core/${from_sub}) includes ${targets}, which stands above it (core/${to_sub})")
          math(EXPR problems "${problems} + 1")
        elseif(to_sub_rank EQUAL from_sub_rank)
          message(SEND_ERROR "${source} (core/${from_sub}) includes ${targets} from core/${to_sub}, a folder of the same rank")
          math(EXPR problems "${problems} + 1")
        endif()
      endif()
    endif()
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    math(EXPR arrows "${arrows} + 1")
    if(to_rank GREATER from_rank)
      message(SEND_ERROR "${source} (${from}) includes ${targets}, which stands above it (${to})")
      math(EXPR problems "${problems} + 1")
    elseif(to_rank EQUAL from_rank)
      message(SEND_ERROR "${source} (${from}) includes ${targets} from ${to}, a folder of the same rank")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH sources files)
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) break the layers")
endif()
message(STATUS "${files} files, ${arrows} includes between folders, all downwards")
