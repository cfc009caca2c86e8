#!/bin/sh
# A well-behaved extension: it holds the lock while it works, reads the
# context the program wrote for it and logs what it saw.
# $1: seconds of work (default 1). Runs in its own folder (PLUGINS).
log=../extension.log
if [ -e extlock.tmp ]; then echo "lock-at-start" >> "$log"; fi
: > extlock.tmp
echo "start $(date +%s%N)" >> "$log"
echo "--- current.zui" >> "$log"
cat ../current.zui >> "$log"
echo "--- selected.zui" >> "$log"
cat ../selected.zui >> "$log"
echo "--- arguments: $*" >> "$log"
sleep "${1:-1}"
echo "end $(date +%s%N)" >> "$log"
rm -f extlock.tmp
