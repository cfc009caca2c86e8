#!/bin/sh
# Never makes the lock: logs its arguments and the call reason, works for
# $1 seconds when $1 is a number (default none) and ends normally.
echo "nolock $* $(head -n 1 ../current.zui | tr -d '\r')" >> ../extension.log
case "$1" in
  '' | *[!0-9.]*) ;;
  *) sleep "$1" ;;
esac
exit 0
