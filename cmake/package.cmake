# The Debian package, orvane-tools, made by CPack from the install rules
# (cpack -G DEB, or the package preset). lintian must find no error in it:
# an extended description, stripped programs, the copyright file and the
# compressed changelog and manual pages (installed by packaging/ and man/).
# The browser page comes from the web preset, which the package's build
# runs (ORVANE_BUILD_VIEWER_PAGE, cmake/viewer_page.cmake).
set(CPACK_PACKAGE_NAME orvane-tools)
set(CPACK_PACKAGE_VENDOR "the orvane tools authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "inspect and fix the data files of a digital television recorder")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; the summary above is the synopsis.
set(CPACK_PACKAGE_DESCRIPTION "Two console programs for people who keep a digital television recorder
alive. guidedump prints a binary guide snapshot (guide categories,
recording rules, every show with its channel and program data) as an
indented, labelled listing, as JSON for jq and scripts, or as XMLTV for
other television software, and can check a snapshot for damage.
commercial marks or unmarks a stretch of a recording's index file as a
commercial break, lists the breaks it holds as a Kodi EDL, FFmpeg
chapters, a Comskip frame list, VDR marks or mkvmerge simple chapters,
and applies a commercial detector's break list in one pass.
A self-contained web page, orvane-viewer.html, shows a snapshot or an
index file in a browser, offline, from the same code.
Both read and write the recorder's big-endian formats exactly, on any
machine, and never crash on damaged input.")

include(CPack)
