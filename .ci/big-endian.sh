#!/usr/bin/env bash
# CI stage: the whole test suite on a big-endian machine. Cross-builds for
# s390x and runs every test, and every program the black-box tests start,
# under QEMU's user mode; prints how long the stage took.
# Needs g++-s390x-linux-gnu, libc6-dev-s390x-cross, qemu-user, libgtest-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(date +%s)
cmake --workflow --preset s390x
echo "== big-endian (s390x under QEMU): $(( $(date +%s) - start )) s"
