#!/usr/bin/env bash
# Lints manual pages with groff (every warning on) and mandoc; any message
# from either fails. Usage: lint.sh PAGE...
# Exits 77 (skipped) when groff or mandoc is missing, unless CI=true.
set -u
for tool in groff:groff-base mandoc:mandoc; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "${tool%%:*} is not installed (Debian package ${tool#*:})"
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
done

status=0
for page in "$@"; do
    messages=$( { groff -man -ww -z "$page" && mandoc -T lint "$page"; } 2>&1)
    if [[ $? -ne 0 || -n $messages ]]; then
        echo "FAIL: $page"
        echo "$messages"
        status=1
    fi
done
exit $status
