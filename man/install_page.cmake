# Installs one manual page, run by man/'s install rules at install time, when
# the prefix is known: the one `cmake --install --prefix` gives, or /usr in
# the Debian package. The pages name the installed sample snapshot and the
# browser page's folder as they lie under /usr; those names become the ones
# under this prefix, roff-escaped. The page is then compressed with gzip -9n
# (no name, no time stamp: the same bytes on every install) into
# page_compressed, which the install rule after this one installs.
# Set (in a block of its own): page_source, page_compressed, docdir,
# datadir, gzip.

# The full folders (GNUInstallDirs' folders may be given absolute).
foreach(folder docdir datadir)
  if(NOT IS_ABSOLUTE "${${folder}}")
    set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
  endif()
  cmake_path(SET ${folder} NORMALIZE "${${folder}}")
  string(REGEX REPLACE "(.)/$" "\\1" ${folder} "${${folder}}")
endforeach()

# A path as roff text: a backslash, a hyphen (a minus, so that the name is
# copied as typed) and a space escaped, and \& before a path that a line
# could begin with and is not absolute, so that it is never read as a request.
function(man_roff_path path result)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  string(REPLACE " " "\\ " path "${path}")
  if(NOT path MATCHES "^/")
    set(path "\\&${path}")
  endif()
  set(${result} "${path}" PARENT_SCOPE)
endfunction()

man_roff_path("${docdir}" roff_docdir)
man_roff_path("${datadir}/orvane-tools" roff_pkgdatadir)

file(READ "${page_source}" text)
# A mark that no page holds stands for the first folder while the second is
# replaced, so that neither replacement touches the other's text.
string(ASCII 1 mark)
string(REPLACE "/usr/share/doc/orvane\\-tools" "${mark}" text "${text}")
string(REPLACE "/usr/share/orvane\\-tools" "${roff_pkgdatadir}" text "${text}")
string(REPLACE "${mark}" "${roff_docdir}" text "${text}")

string(REGEX REPLACE "\\.gz$" "" page "${page_compressed}")
file(WRITE "${page}" "${text}")
execute_process(COMMAND "${gzip}" -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${gzip} -9nf ${page} failed: ${status}")
endif()
