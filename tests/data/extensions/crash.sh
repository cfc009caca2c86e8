#!/bin/sh
# Makes the lock and crashes while holding it.
ulimit -c 0
: > extlock.tmp
echo "crash" >> ../extension.log
kill -SEGV $$
