#!/usr/bin/env bash
# What bash offers on Tab for guidedump and commercial, with the completion
# files of the source tree loaded into a real bash with bash-completion.
# Usage: completion_test.sh SOURCE_DIR [BASH_COMPLETION]
# Exits 77 (skipped) when bash-completion is not installed, unless CI=true.
set -u
source_dir=$1
bash_completion=${2:-/usr/share/bash-completion/bash_completion}
if [[ ! -r $bash_completion ]]; then
    echo "bash-completion is not installed (Debian package bash-completion)"
    [[ ${CI:-} == true ]] && exit 1
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/rec.idx" "$scratch/rec.edl" "$scratch/guide.snapshot"
mkdir "$scratch/snapshots"

failures=0
# expect LINE OFFERED...: the words offered for LINE, in sorted order.
expect() {
    local line=$1
    shift
    local want got
    want=$(printf '%s\n' "$@")
    got=$(bash "$source_dir/tests/completion/complete.sh" "$bash_completion" \
        "$source_dir/completions/${line%% *}" "$scratch" "$line")
    if [[ $got != "$want" ]]; then
        echo "FAIL: [$line]"
        echo "  expected: $(echo $want)"
        echo "  offered:  $(echo $got)"
        failures=$((failures + 1))
    fi
}

expect 'guidedump --' -- --check --help --json --map --map= --version --xmltv
expect 'guidedump --m' --map --map=
expect 'guidedump --map=' paths
expect 'guidedump --map=p' paths
expect 'guidedump --map=paths --j' --json
expect 'guidedump --map=paths g' guide.snapshot
expect 'guidedump --json='
expect 'guidedump --j' --json
expect 'guidedump --x' --xmltv
expect 'guidedump --json --c' --check
expect 'guidedump ' guide.snapshot rec.edl rec.idx snapshots
expect 'guidedump g' guide.snapshot
expect 'guidedump s' snapshots
# Options end at the first file name and after "--".
expect 'guidedump guide.snapshot --'
expect 'guidedump -- --'

expect 'commercial --' --dry-run --edl --edl-format= --end --fps --help --input --list \
    --list= --mask --output --records --records= --remove --replace --start --version
expect 'commercial -' --dry-run --edl --edl-format= --end --fps --help --input --list \
    --list= --mask --output --records --records= --remove --replace --start --version \
    -e -f -h -i -o -r -s
expect 'commercial --li' --list --list=
expect 'commercial --list=' chapters comskip edl ffmetadata vdr
expect 'commercial --list=ff' ffmetadata
expect 'commercial --list=c' chapters comskip
expect 'commercial --records=' summary
expect 'commercial --rec' --records --records=
expect 'commercial --rep' --replace
expect 'commercial --ed' --edl --edl-format=
expect 'commercial --f' --fps
expect 'commercial --edl-format=' beyondtv chapters comskip edl ffmetadata vdr videoredo
expect 'commercial --edl-format=v' vdr videoredo
expect 'commercial --edl-format ' beyondtv chapters comskip edl ffmetadata vdr videoredo
expect 'commercial rec.idx --dr' --dry-run
expect 'commercial -i r' rec.edl rec.idx
expect 'commercial --input=r' rec.edl rec.idx
expect 'commercial -o rec.i' rec.idx
expect 'commercial --edl rec.e' rec.edl
expect 'commercial -s 600 -e 1200 r' rec.edl rec.idx
# Numbers have no completion.
expect 'commercial -s '
expect 'commercial --mask='
expect 'commercial --fps '
expect 'commercial --fps='
expect 'commercial -- --'

if ((failures > 0)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "all completion cases passed"
