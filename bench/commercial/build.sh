# Sourced by the benchmarks of commercial from the repository's root: builds
# the release programs (BUILD_DIR overrides the build folder) and sets
# build, and program (PROGRAM names another commercial binary instead).
build=${BUILD_DIR:-build/release}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset release >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target commercial commercial_make_big_index >/dev/null
program=${PROGRAM:-$build/commercial/commercial}
