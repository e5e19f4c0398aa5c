#!/usr/bin/env bash
# Prints, one a line and sorted, what bash offers on Tab for a command line
# ending at the cursor, with bash-completion loaded and the completion file
# of the command sourced, as an interactive bash would do it.
# Usage: complete.sh BASH_COMPLETION COMPLETION_FILE DIRECTORY LINE
# The completion runs in DIRECTORY, so file names come from there. The line
# is split into words as readline splits it: at blanks, and around "=".
set -u
bash_completion=$1 completion_file=$2 directory=$3 line=$4

exec bash --norc --noprofile -c '
    bash_completion=$1 completion_file=$2 directory=$3 line=$4
    cd "$directory" || exit 1
    source "$bash_completion" || exit 1
    source "$completion_file" || exit 1
    words=()
    for word in $line; do
        while [[ $word == *=* ]]; do
            [[ -n ${word%%=*} ]] && words+=("${word%%=*}")
            words+=("=")
            word=${word#*=}
        done
        [[ -n $word ]] && words+=("$word")
    done
    [[ $line == *[[:space:]] || $line == *= ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$(( ${#words[@]} - 1 ))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_TYPE=9 COMP_KEY=9
    spec=$(complete -p "${words[0]}") || exit 1
    function=${spec#*-F }
    function=${function%% *}
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
' complete.sh "$bash_completion" "$completion_file" "$directory" "$line"
