#!/usr/bin/env bash
# Builds and installs the scanning program with every module it loads (a
# release build: no tests, fuzz targets or benchmarks; the same optimised
# configuration that scripts/bench.sh measures) into dist/ of the checkout,
# or into the folder given, and runs it. Installed files are stripped; their
# debug information goes to .debug/ beside them, linked by name from each
# file, where a debugger finds it. Then: with --scripted, or with no
# display, a scripted session scans three pages of SANE's test device into
# scans/ (scripts/scripted-session.sh); else the program starts on the
# display, with SANE's test device when no scanner is found. Any locale will
# do, none at all included.
#   scripts/run.sh [--scripted] [prefix]
# PELRITH_JOBS limits the parallel compile jobs (default: all cores).
set -euo pipefail
scripted=0
if [[ "${1:-}" == "--scripted" ]]; then
  scripted=1
  shift
fi
prefix=$(realpath -m "${1:-$(dirname "$0")/../dist}")
cd "$(dirname "$0")/.."
jobs=${PELRITH_JOBS:-$(nproc)}

scripts/setup.sh --run
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
# A fresh tree: nothing of an earlier install lingers beside the new files.
if [[ -z "${1:-}" ]]; then rm -rf "$prefix"; fi
cmake --install build/release --prefix "$prefix" >/dev/null
is_elf() { [[ ! -L "$1" && "$(head -c 4 "$1" | od -An -c | tr -d ' ')" == '177ELF' ]]; }
while read -r file; do
  is_elf "$file" || continue
  mkdir -p "$(dirname "$file")/.debug"
  debug="$(dirname "$file")/.debug/$(basename "$file").debug"
  objcopy --only-keep-debug "$file" "$debug"
  chmod -x "$debug"
  objcopy --strip-debug --strip-unneeded --add-gnu-debuglink="$debug" "$file"
done < <(find "$prefix/bin" "$prefix/lib" -maxdepth 1 -type f)
echo "Installed into $prefix:"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)

# The program draws on an X display (a Wayland desktop's XWayland gives one);
# Wayland itself only when PLAT_ALLOW_WAYLAND=1 asks for it.
has_display=0
if [[ -n "${DISPLAY:-}" || (-n "${WAYLAND_DISPLAY:-}" && "${PLAT_ALLOW_WAYLAND:-}" == 1) ]]; then has_display=1; fi
if ((scripted || !has_display)); then
  exec scripts/scripted-session.sh "$prefix" scans
fi
if ! scanimage -L 2>/dev/null | grep -q '^device '; then
  export SANE_CONFIG_DIR="$prefix/share/quorvel_k/sane"
fi
exec "$prefix/bin/quorvel_k"
