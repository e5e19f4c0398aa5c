# Every source file of the tree is named in the README's Layout section, in
# the entry of the folder it lies in (its top folder: "common/",
# "guidedump/", ".ci/", ...), by its file name or by its stem as a word:
# "main.cc", or "driver" for driver.h and driver.cc. Words are split at
# anything but letters, digits, "_", ".", "*", "+" and "-", so "cli/driver"
# names "driver" and a sentence's closing full stop is no part of a name.
# Source files are *.h, *.cc, *.js, *.cjs, *.sh, *.cmake and every file in
# .ci/. Tests need not be named: a file whose name ends in "_test" or ".test"
# before its suffix is one, and the section covers them as "each test beside
# its code" and as the tests/ folders. A "*_testing.h" helper is named, or
# its entry mentions "the *_testing.h helpers". A folder's name covers none
# of its files. Not walked: build/, node_modules/, fuzz/corpus/ and .git.
# cmake -DSOURCE_DIR=... -P layout_test.cmake
cmake_minimum_required(VERSION 3.25)

# The Layout section: each entry starts with its folder four spaces in and
# goes on in lines indented past it.
file(STRINGS ${SOURCE_DIR}/README.md readme)
set(in_layout FALSE)
set(folders "")
foreach(line IN LISTS readme)
  if(line MATCHES "^## ")
    if(line STREQUAL "## Layout")
      set(in_layout TRUE)
    else()
      set(in_layout FALSE)
    endif()
  elseif(in_layout)
    if(line MATCHES "^    ([^ ]+)/( +(.*))?$")
      set(folder "${CMAKE_MATCH_1}")
      list(APPEND folders "${folder}")
      set(entry_${folder} "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^     +(.*)$" AND DEFINED folder)
      string(APPEND entry_${folder} " ${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(NOT folders)
  message(FATAL_ERROR "README.md has no ## Layout section of folder entries")
endif()
foreach(folder IN LISTS folders)
  string(REGEX REPLACE "[^A-Za-z0-9_.*+-]" " " text "${entry_${folder}}")
  string(REGEX REPLACE "\\.( |$)" " " text "${text}")
  string(REGEX MATCHALL "[^ ]+" words_${folder} "${text}")
endforeach()

# walk(DIR RELATIVE): appends to the list "files" every source file under
# DIR, as a path relative to the source tree.
function(walk dir relative)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/* ${dir}/.*)
  foreach(name IN LISTS entries)
    if(relative STREQUAL "")
      set(path "${name}")
    else()
      set(path "${relative}/${name}")
    endif()
    if(name STREQUAL "." OR name STREQUAL ".." OR name STREQUAL "node_modules"
       OR path STREQUAL "build" OR path STREQUAL ".git" OR path STREQUAL "fuzz/corpus")
      continue()
    endif()
    if(IS_DIRECTORY ${dir}/${name})
      walk(${dir}/${name} "${path}")
    elseif(name MATCHES "\\.(h|cc|js|cjs|sh|cmake)$" OR path MATCHES "^\\.ci/")
      list(APPEND files "${path}")
    endif()
  endforeach()
  set(files "${files}" PARENT_SCOPE)
endfunction()
set(files "")
walk(${SOURCE_DIR} "")
list(SORT files)

set(missing "")
foreach(path IN LISTS files)
  get_filename_component(name ${path} NAME)
  get_filename_component(stem ${path} NAME_WLE)
  if(stem MATCHES "(_test|\\.test)$")
    continue()
  endif()
  if(path MATCHES "^([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  else()
    set(folder "")
  endif()
  if(NOT folder IN_LIST folders)
    list(APPEND missing "${path} (README's Layout has no entry ${folder}/)")
    continue()
  endif()
  set(words ${words_${folder}})
  if(name IN_LIST words OR stem IN_LIST words)
    continue()
  endif()
  if(name MATCHES "_testing\\.h$" AND "*_testing.h" IN_LIST words)
    continue()
  endif()
  list(APPEND missing "${path}")
endforeach()
if(missing)
  list(LENGTH missing count)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR
    "${count} source files are not named in README.md's Layout section, "
    "in their folder's entry:\n  ${lines}")
endif()
