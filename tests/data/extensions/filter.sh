#!/bin/sh
# An import or export filter. Logs the call reason, then by $1:
#   import  writes imported.tmp from ../source.zuv
#   none    writes nothing
#   garbage writes a file that is no catalog
#   crash   writes half a result and crashes
#   export  copies export.tmp to ../filtered.zuv
# Runs in its own folder (PLUGINS).
ulimit -c 0
echo "filter $1 $(head -n 1 ../current.zui | tr -d '\r')" >> ../extension.log
case "$1" in
  import) cp ../source.zuv imported.tmp ;;
  none) ;;
  garbage) printf 'garbage\r\n' > imported.tmp ;;
  crash) printf '\001\000' > imported.tmp; kill -SEGV $$ ;;
  export) cp export.tmp ../filtered.zuv ;;
esac
