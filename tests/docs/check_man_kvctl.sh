#!/bin/sh
# Every command and option that `kvctl --help` prints is described in kvctl.1.
set -eu
kvctl=$1 page=$2
text=$(man -l -Tutf8 -P cat "$page" 2>/dev/null | col -b 2>/dev/null || cat "$page")
missing=0
# Command words: the lower-case words that start each line after "commands:".
for cmd in $("$kvctl" --help | sed -n '/^commands:/,$p' | tail -n +2 |
             sed -E 's/^ +//; s/^(([a-z][a-z-]*)( [a-z][a-z-]*)*).*/\1/' | tr ' ' '_'); do
    words=$(echo "$cmd" | tr '_' ' ')
    echo "$text" | grep -q -- "$words" || { echo "kvctl.1 lacks the command \"$words\""; missing=1; }
done
for opt in $("$kvctl" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    echo "$text" | grep -q -- "$opt" || { echo "kvctl.1 lacks the option $opt"; missing=1; }
done
exit $missing
