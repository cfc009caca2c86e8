#!/bin/sh
# Never makes the lock: logs its arguments and the call reason, works for
# $1 seconds (default none) and ends.
echo "nolock $* $(head -n 1 ../current.zui | tr -d '\r')" >> ../extension.log
sleep "${1:-0}"
