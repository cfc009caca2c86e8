#!/bin/sh
# Never ends. With the argument LOCK it holds the lock, else it never makes it.
if [ "$1" = "LOCK" ]; then : > extlock.tmp; fi
echo "hang $$" >> ../extension.log
exec sleep 600
