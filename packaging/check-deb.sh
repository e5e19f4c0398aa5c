#!/usr/bin/env bash
# CI stage: builds the Debian package (the package workflow preset), checks
# its file list with dpkg-deb -c and runs lintian on it (no error allowed),
# installs it with dpkg, runs the installed programs, manual pages and
# completions as a user would, and removes it again. Prints how long it took.
# Needs root (or sudo) for dpkg, and lintian, man-db, bash-completion.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(date +%s)
sudo=""
[[ $(id -u) -eq 0 ]] || sudo=sudo

fail() {
    echo "check-deb: $*" >&2
    exit 1
}

if dpkg-query -W -f '${Status}' orvane-tools 2>/dev/null | grep -q installed; then
    fail "orvane-tools is installed already; remove it first (this check removes what it installs)"
fi

rm -f build/package/orvane-tools_*.deb
# The package carries the browser page, which its build makes through the
# web preset.
cmake --workflow --preset package
debs=(build/package/orvane-tools_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package in build/package"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "== $deb (version $version)"

echo "== dpkg-deb -c"
dpkg-deb -c "$deb"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
expected="usr/bin/commercial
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
usr/share/man/man5/orvane-formats.5.gz
usr/share/orvane-tools/orvane-viewer.html"
[[ $files == "$expected" ]] || fail "the package holds:
$files"

echo "== lintian"
# Infos are shown (the README explains each); an error or a warning fails.
lintian --display-info --fail-on error,warning "$deb"

echo "== install"
while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null || pgrep -x apt >/dev/null; do
    echo "waiting for another apt or dpkg to finish"
    sleep 5
done
$sudo dpkg -i "$deb"
trap '$sudo dpkg -r orvane-tools >/dev/null' EXIT

echo "== the installed files"
[[ $(command -v guidedump) == /usr/bin/guidedump ]] || fail "guidedump is not /usr/bin/guidedump"
[[ $(command -v commercial) == /usr/bin/commercial ]] || fail "commercial is not /usr/bin/commercial"
sample=/usr/share/doc/orvane-tools/sample.snapshot
listing=$(cd /tmp && guidedump "$sample" 2>/tmp/check-deb.err) || fail "guidedump $sample failed"
[[ ! -s /tmp/check-deb.err ]] || fail "guidedump $sample printed messages: $(cat /tmp/check-deb.err)"
[[ $(head -n 2 <<<"$listing") == "$sample {
  Orvane Guide Snapshot {" ]] || fail "unexpected listing of the sample"
echo "guidedump lists the sample: $(wc -l <<<"$listing") lines"
stdin_listing=$(guidedump <"$sample") || fail "guidedump on standard input failed"
[[ $(head -n 1 <<<"$stdin_listing") == "stdin {" ]] || fail "guidedump on standard input"
usage=$(commercial -h 2>&1 >/dev/null) || fail "commercial -h failed"
grep -q '^Usage: commercial' <<<"$usage" || fail "commercial -h printed no usage"
head -c 96 /dev/zero | commercial -r | cmp -s - <(head -c 96 /dev/zero) \
    || fail "commercial as a filter"
echo "commercial -h prints the usage, and runs as a filter"
for page in "1 guidedump" "1 commercial" "5 orvane-formats"; do
    path=$(man -w $page) || fail "man -w $page found nothing"
    echo "man -w $page: $path"
done
man guidedump 2>/dev/null | grep -q 'guidedump' || fail "man guidedump shows nothing"
# The pages name the package's files where the package puts them.
for page in /usr/share/man/man1/guidedump.1.gz /usr/share/man/man1/commercial.1.gz; do
    named=$(zcat "$page" | grep -o '/usr/[^ ,]*' | sed 's/\\-/-/g' | sort -u)
    [[ -n $named ]] || fail "$page names no installed file"
    for path in $named; do
        [[ -e $path ]] || fail "$page names $path, which the package does not hold"
    done
    echo "$page names" $named
done
offered=$(bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    _completion_loader commercial
    COMP_WORDS=(commercial --li) COMP_CWORD=1 COMP_LINE="commercial --li" COMP_POINT=15
    _commercial commercial --li commercial
    echo "${COMPREPLY[*]}"')
[[ $offered == "--list --list=" ]] || fail "completion of commercial --li offered: $offered"
echo "bash completes commercial --li to: $offered"
[[ $(guidedump --version | head -n 1) == "guidedump (orvane tools) $version" ]] \
    || fail "guidedump --version"
[[ $(commercial --version | head -n 1) == "commercial (orvane tools) $version" ]] \
    || fail "commercial --version"
commercial --help | grep -q -- '--edl' || fail "commercial --help"
guidedump --help | grep -q -- '--json' || fail "guidedump --help"
echo "--version and --help of the installed programs"
viewer=/usr/share/orvane-tools/orvane-viewer.html
if command -v chromium >/dev/null; then
    sandbox=()
    [[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)
    dom=$(chromium --headless "${sandbox[@]}" --dump-dom "file://$viewer" 2>/dev/null) \
        || fail "chromium could not open $viewer"
    grep -q 'id="picker"' <<<"$dom" || fail "$viewer shows no file picker in chromium"
    echo "chromium opens $viewer from file://"
else
    [[ ${CI:-} != true ]] || fail "chromium is not installed"
    echo "skipped opening $viewer: chromium is not installed"
fi

echo "== remove"
trap - EXIT
$sudo dpkg -r orvane-tools
[[ ! -e /usr/bin/guidedump && ! -e /usr/share/man/man1/guidedump.1.gz ]] || fail "files left after removal"
echo "== package check: $(( $(date +%s) - start )) s"
