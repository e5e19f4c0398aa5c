#!/usr/bin/env bash
# CI stage: every C++ file is as clang-format writes it (.clang-format),
# but for the three parser modules whose soft checks print the line they
# stand on: reformatting those would change the programs' messages.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h' | grep -vxE 'guidedump/core/(guide|program|cg)\.cc')
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as clang-format writes them"
