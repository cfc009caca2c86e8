#!/bin/sh
# Writes about $1 bytes to stdout and as much to stderr, then its last words
# to stderr; with CRASH as $2 it then crashes.
ulimit -c 0
echo "noisy $*" >> ../extension.log
yes "out out out out out out out" | head -c "${1:-1000}"
yes "err err err err err err err" | head -c "${1:-1000}" >&2
echo "last words: the disk is on fire" >&2
if [ "$2" = "CRASH" ]; then kill -SEGV $$; fi
exit 0
