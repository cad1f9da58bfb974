#!/usr/bin/env bash
# Sets up Kestrel on a Debian 12 machine: installs the Debian packages the
# project needs (only those missing), configures and builds, then does what
# the first argument asks:
#   run   [ARGS...]  start the viewer (default: with example sculpt maps loaded)
#   test             run every test (those needing a display start their own Xvfb)
#   bench            also install the comparison tools and run the benchmarks
#   build            only build
# Environment: KESTREL_BUILD_DIR (default: build), KESTREL_STRICT=1 turns
# warnings into errors (CI sets it), KESTREL_SANITIZE=1 adds a second build of
# the core tests with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-build}
[ $# -gt 0 ] && shift
build=${KESTREL_BUILD_DIR:-$root/build}

packages=(
  build-essential cmake ninja-build pkg-config python3 clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev libglu1-mesa-dev libgl1-mesa-dri libosmesa6-dev
  libspng-dev libjpeg62-turbo-dev
  libx11-dev libxext-dev libxtst-dev x11-utils xvfb xauth
)
[ "$mode" = bench ] && packages+=(f3d)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

strict=${KESTREL_STRICT:-0}
[ "${CI:-}" = true ] && strict=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_STRICT="$strict"
cmake --build "$build" -j "$(nproc)"

# Runs a command with a display: the current one if there is one, else a
# private Xvfb (24-bit screen) that ends with the command. The benchmarks need
# it; the tests bring their own.
with_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
  fi
}

case "$mode" in
  build) ;;
  run)
    if [ $# -eq 0 ]; then
      set -- "$root/examples/sphere.png" "$root/examples/torus.tga" \
        --texture "$root/examples/checker_512.png"
    fi
    exec "$build/bin/kestrelview" "$@"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    if [ "${KESTREL_SANITIZE:-0}" = 1 ]; then
      san="$build-sanitize"
      cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_STRICT="$strict" \
        -DKESTREL_SANITIZE=ON -DKESTREL_CORE_ONLY=ON
      cmake --build "$san" -j "$(nproc)"
      ctest --test-dir "$san" --output-on-failure -j "$(nproc)"
    fi
    ;;
  bench)
    for b in "$build"/bin/bench_*; do echo "== $(basename "$b")"; with_display "$b"; done
    ;;
  *) echo "usage: tools/setup.sh [build|run|test|bench]" >&2; exit 2 ;;
esac
