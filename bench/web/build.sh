# Sourced by the page's benchmarks from the repository's root: builds the
# web preset (the page, the module and the native programs beside them) and
# sets native, the folder of those native programs.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
mkdir -p bench/out
native=build/web/web/native
