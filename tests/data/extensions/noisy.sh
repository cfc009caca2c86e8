#!/bin/sh
# Writes about $1 bytes to stdout and as much to stderr, works for $3
# seconds (default none), then writes its last words to stderr and ends:
# with CRASH as $2 it crashes, with a number it ends with that exit status.
# A lock the program made for it (mode "fast") is removed before the end.
ulimit -c 0
echo "noisy $*" >> ../extension.log
yes "out out out out out out out" | head -c "${1:-1000}"
yes "err err err err err err err" | head -c "${1:-1000}" >&2
sleep "${3:-0}"
echo "last words: the disk is on fire" >&2
rm -f extlock.tmp
if [ "$2" = "CRASH" ]; then kill -SEGV $$; fi
exit "${2:-0}"
