# Installs the build into a scratch DESTDIR under the prefix /usr and checks
# the whole list of installed files, and that the compressed manual pages
# hold the pages of the source tree; runs the installed guidedump (under
# EMULATOR, the build's emulator words, in a cross build). Then installs it
# under another prefix, whose folders the pages must name.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DGZIP=... [-DEMULATOR=...]
#       -P install_test.cmake
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(SORT installed)
set(expected
  usr/bin/commercial
  usr/bin/guidedump
  usr/share/bash-completion/completions/commercial
  usr/share/bash-completion/completions/guidedump
  usr/share/doc/orvane-tools/LICENSE
  usr/share/doc/orvane-tools/README.md
  usr/share/doc/orvane-tools/changelog.gz
  usr/share/doc/orvane-tools/copyright
  usr/share/doc/orvane-tools/doc/viewer-bytes-1280-dark.png
  usr/share/doc/orvane-tools/doc/viewer-bytes-1280-light.png
  usr/share/doc/orvane-tools/doc/viewer-bytes-390-dark.png
  usr/share/doc/orvane-tools/doc/viewer-bytes-390-light.png
  usr/share/doc/orvane-tools/doc/viewer-index-1280-dark.png
  usr/share/doc/orvane-tools/doc/viewer-index-1280-light.png
  usr/share/doc/orvane-tools/doc/viewer-index-390-dark.png
  usr/share/doc/orvane-tools/doc/viewer-index-390-light.png
  usr/share/doc/orvane-tools/doc/viewer-snapshot-1280-dark.png
  usr/share/doc/orvane-tools/doc/viewer-snapshot-1280-light.png
  usr/share/doc/orvane-tools/doc/viewer-snapshot-390-dark.png
  usr/share/doc/orvane-tools/doc/viewer-snapshot-390-light.png
  usr/share/doc/orvane-tools/sample.snapshot
  usr/share/man/man1/commercial.1.gz
  usr/share/man/man1/guidedump.1.gz
  usr/share/man/man5/orvane-formats.5.gz)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_text "${installed}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "installed files:\n  ${installed_text}\nexpected:\n  ${expected_text}")
endif()

foreach(page man1/guidedump.1 man1/commercial.1 man5/orvane-formats.5)
  get_filename_component(name ${page} NAME)
  execute_process(COMMAND ${GZIP} -dc ${SCRATCH}/usr/share/man/${page}.gz
    OUTPUT_FILE ${SCRATCH}/unpacked)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
      ${SCRATCH}/unpacked ${SOURCE_DIR}/man/${name} RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${page}.gz does not hold man/${name}")
  endif()
endforeach()
# The installed guidedump lists the installed sample, every value passing
# the format's checks.
set(sample ${SCRATCH}/usr/share/doc/orvane-tools/sample.snapshot)
execute_process(COMMAND ${EMULATOR} ${SCRATCH}/usr/bin/guidedump ${sample}
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE messages)
string(FIND "${listing}" "${sample} {\n  Orvane Guide Snapshot {\n" at)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "" OR NOT at EQUAL 0)
  message(FATAL_ERROR "installed guidedump on the installed sample: status ${status}\n${messages}")
endif()

# Under another prefix, the pages name the files where that install puts
# them: each is its page of the source tree with the folders under /usr
# that it names made those under the prefix, and no other change (its
# hyphen written \-, as the pages write one).
file(REMOVE_RECURSE ${SCRATCH})
set(prefix /opt/tv-tools)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install --prefix ${prefix} failed: ${status}")
endif()
if(NOT EXISTS ${SCRATCH}${prefix}/share/doc/orvane-tools/sample.snapshot)
  message(FATAL_ERROR "no sample under ${prefix}, where guidedump(1) names it")
endif()
foreach(page man1/guidedump.1 man1/commercial.1 man5/orvane-formats.5)
  get_filename_component(name ${page} NAME)
  execute_process(COMMAND ${GZIP} -dc ${SCRATCH}${prefix}/share/man/${page}.gz
    OUTPUT_VARIABLE installed_page)
  string(FIND "${installed_page}" "/usr/" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${installed_page}" ${at} 60 named)
    message(FATAL_ERROR "${page} installed under ${prefix} names ${named}")
  endif()
  string(REPLACE "/opt/tv\\-tools/share/doc/orvane\\-tools" "/usr/share/doc/orvane\\-tools"
    installed_page "${installed_page}")
  string(REPLACE "/opt/tv\\-tools/share/orvane\\-tools" "/usr/share/orvane\\-tools"
    installed_page "${installed_page}")
  file(READ ${SOURCE_DIR}/man/${name} source_page)
  if(NOT installed_page STREQUAL source_page)
    message(FATAL_ERROR "${page} installed under ${prefix} is not man/${name} with its folders")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "installed files as expected")
