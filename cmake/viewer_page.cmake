# The browser page needs emscripten: the web preset builds it. A native
# build installs the page that ORVANE_VIEWER_PAGE names, or, with
# ORVANE_BUILD_VIEWER_PAGE (the package preset), builds it itself through
# the web preset in web-page/ of its own tree and installs that; otherwise
# it goes without the page.
set(ORVANE_VIEWER_PAGE "" CACHE FILEPATH "A built orvane-viewer.html (the web preset's) to install")
option(ORVANE_BUILD_VIEWER_PAGE "Build the browser page through the web preset (needs emscripten) and install it" OFF)

if(ORVANE_BUILD_VIEWER_PAGE)
  # What the web preset needs, checked here so that a machine without it
  # stops at configure rather than halfway through the build.
  set(web_toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  if(NOT EXISTS ${web_toolchain})
    message(FATAL_ERROR "The browser page needs emscripten, which is missing (no ${web_toolchain}): "
      "install Debian's package emscripten (apt-get install --no-install-recommends emscripten)")
  endif()
  find_program(WEB_NODE_PROGRAM node)
  if(NOT WEB_NODE_PROGRAM)
    message(FATAL_ERROR "The browser page needs Node.js, which is missing: install Debian's package nodejs")
  endif()
  find_program(WEB_NPM_PROGRAM npm)
  if(NOT WEB_NPM_PROGRAM)
    message(FATAL_ERROR "The browser page needs npm for its bundler, which is missing: install Debian's package npm")
  endif()
  # The web preset's configure and the page's build, as one step of this
  # build: a workflow's steps share one configure preset, so the package
  # workflow cannot configure the web preset itself. Its configure runs npm
  # ci for the page's bundler; the page's tests are left to the web workflow.
  include(ExternalProject)
  set(web_page_dir ${PROJECT_BINARY_DIR}/web-page)
  set(web_page ${web_page_dir}/orvane-viewer.html)
  ExternalProject_Add(web_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${web_page_dir}
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${web_page_dir} --preset web
    BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
      ${CMAKE_COMMAND} --build ${web_page_dir} --target viewer_page
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${web_page}
    INSTALL_COMMAND ""
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
  install(FILES ${web_page} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane-tools)
elseif(ORVANE_VIEWER_PAGE)
  if(NOT EXISTS ${ORVANE_VIEWER_PAGE})
    message(FATAL_ERROR "ORVANE_VIEWER_PAGE is ${ORVANE_VIEWER_PAGE}, which does not exist: "
      "build the page first (cmake --preset web && cmake --build --preset web), "
      "or build it here with -DORVANE_BUILD_VIEWER_PAGE=ON")
  endif()
  install(FILES ${ORVANE_VIEWER_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane-tools)
else()
  message(STATUS "The browser page orvane-viewer.html is skipped: the web preset builds it with "
    "emscripten, ORVANE_VIEWER_PAGE names a built one to install, and ORVANE_BUILD_VIEWER_PAGE=ON "
    "builds it here")
endif()
