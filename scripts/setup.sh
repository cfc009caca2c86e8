#!/usr/bin/env bash
# Sets ZUV up on a Debian machine (as root): installs the packages that are
# missing, builds, and then starts zuv ("run") or runs every test ("test").
set -euo pipefail
mode=${1:-run}
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          # the tests check our tag and MPEG readers against these tools
          lame id3v2 libtag1-dev
          # the extension test works the real program's menus on a virtual display,
          # and so does the test of zuv starting Quillset (with a window manager)
          xvfb xdotool openbox
          # the CDDB disc-ID test checks ours against libdiscid
          libdiscid-dev
          # the benchmarks of the real window click through the XTEST extension
          libxtst-dev
          # number reading is tested under a decimal-comma locale built with localedef
          locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

case "$mode" in
  run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: zuv needs a desktop session (or run it under xvfb-run)." >&2
    fi
    exec build/bin/zuv "${@:2}"
    ;;
  test)
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600)
    # The catalog core and its tests once more under the thread checker: every
    # routine that works on several threads is run by them, and a reported
    # race fails the run.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_CORE_ONLY=ON -DZUV_SANITIZE=thread
    cmake --build build-tsan -j"$(nproc)"
    cd build-tsan
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
      ctest --output-on-failure -j"$(nproc)" --timeout 900
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
