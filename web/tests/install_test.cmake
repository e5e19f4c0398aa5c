# Installs the web build into a scratch folder, once with --prefix and once
# under DESTDIR with the prefix the build was configured with: each time the
# page alone lands under the prefix, as share/orvane-tools/orvane-viewer.html,
# the same bytes as the built page. The configured prefix is not inside
# emscripten's sysroot (which its toolchain gives as the default).
# cmake -DBUILD_DIR=... -DPAGE=... -DPREFIX=... -DEMSCRIPTEN_SYSROOT=...
#       -DSCRATCH=... -P install_test.cmake
string(FIND "${PREFIX}/" "${EMSCRIPTEN_SYSROOT}/" inside)
if(inside EQUAL 0)
  message(FATAL_ERROR "the install prefix ${PREFIX} is inside emscripten's sysroot ${EMSCRIPTEN_SYSROOT}")
endif()

# check_install(ROOT PREFIX_DIR): the files under ROOT are the page alone,
# under PREFIX_DIR (a path below ROOT).
function(check_install root prefix_dir)
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  set(expected ${prefix_dir}/share/orvane-tools/orvane-viewer.html)
  string(REGEX REPLACE "^/+" "" expected "${expected}")
  if(NOT installed STREQUAL expected)
    string(REPLACE ";" "\n  " installed_text "${installed}")
    message(FATAL_ERROR "installed files:\n  ${installed_text}\nexpected:\n  ${expected}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${root}/${expected} ${PAGE} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${root}/${expected} is not the built page ${PAGE}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/given/prefix
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --prefix failed: ${status}")
endif()
check_install(${SCRATCH}/given prefix)

set(ENV{DESTDIR} ${SCRATCH}/destdir)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${status}")
endif()
check_install(${SCRATCH}/destdir ${PREFIX})

file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "the page installs under the prefix")
