# The release's one version number, the project's, is the one that the
# manual pages' footers and the changelog's latest release name.
# cmake -DVERSION=... -DSOURCE_DIR=... -P version_test.cmake
foreach(page guidedump.1 commercial.1 orvane-formats.5)
  file(STRINGS ${SOURCE_DIR}/man/${page} title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"orvane tools ${VERSION}\"")
    message(FATAL_ERROR "man/${page} is not of version ${VERSION}: ${title}")
  endif()
endforeach()
file(STRINGS ${SOURCE_DIR}/CHANGELOG.md releases REGEX "^## \\[[0-9]")
list(GET releases 0 latest)
if(NOT latest MATCHES "^## \\[${VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "CHANGELOG.md's latest release is not ${VERSION}: ${latest}")
endif()
