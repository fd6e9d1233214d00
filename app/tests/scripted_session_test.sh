#!/usr/bin/env bash
# The run command's scripted session against this build: the tree is
# installed into <build>/quorvel_k_install, the session scans three pages
# into its scans/ folder, and a second session adds three more beside them
# without touching the first. The installed program links neither control
# module, no program of a session is left running, and SIGTERM closes the
# program through its own close, settings saved. The first session runs with
# no locale at all (as on a minimal system), the second in the C locale.
#   scripted_session_test.sh <build folder> <source folder>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
prefix="$build/quorvel_k_install"
scans="$prefix/scans"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
# shellcheck source=../../scripts/program-windows.sh
. "$source/scripts/program-windows.sh"
# Runs a command with no locale variable but those given ("LC_ALL=C" ...).
in_locale() {
  local unset=(-u LANG -u LANGUAGE) name
  for name in $(compgen -e); do [[ "$name" == LC_* ]] && unset+=(-u "$name"); done
  local settings=()
  while [[ "${1:-}" == *=* ]]; do settings+=("$1"); shift; done
  env "${unset[@]}" "${settings[@]}" "$@"
}

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
if readelf -d "$prefix/bin/quorvel_k" | grep -E 'Mirrask|Ondavel'; then fail "the program links a control module"; fi

first=$(in_locale "$source/scripts/scripted-session.sh" "$prefix" "$scans") || fail "the first session: $first"
echo "$first"
[[ $(grep -c '^scanned: ' <<<"$first") == 3 ]] || fail "the first session did not report three files"
names=$(cd "$scans" && ls)
[[ "$names" == $'ScanImage0001.tif\nScanImage0002.tif\nScanImage0003.tif' ]] || fail "first files: $names"
grep -q "^scanned: $scans/ScanImage0001.tif (TIFF 157x196)$" <<<"$first" || fail "the test device's page size"
sums=$(cd "$scans" && md5sum ScanImage000?.tif)

second=$(in_locale LC_ALL=C "$source/scripts/scripted-session.sh" "$prefix" "$scans") || fail "the second session: $second"
echo "$second"
names=$(cd "$scans" && ls | tr '\n' ' ')
[[ "$names" == "ScanImage0001.tif ScanImage0001_2.tif ScanImage0002.tif ScanImage0002_2.tif ScanImage0003.tif ScanImage0003_2.tif " ]] ||
  fail "after the second session: $names"
[[ "$(cd "$scans" && md5sum ScanImage000?.tif)" == "$sums" ]] || fail "the first three files changed"
if pgrep -f "^$prefix/bin/quorvel_k" >/dev/null; then fail "a program of the sessions is still running"; fi
[[ -s "$prefix/session/main-window.png" ]] || fail "no screenshot"

# SIGTERM closes the program the way its close button does: settings written, status 0.
config=$(mktemp -d)
XDG_CONFIG_HOME="$config" PLAT_BACKEND=qt SANE_CONFIG_DIR="$prefix/share/quorvel_k/sane" "$prefix/bin/quorvel_k" 2>/dev/null &
pid=$!
find_program_window "$pid" '^Quorvel! Tandry$' 60 >/dev/null || fail "no window to close"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status == 0 ]] || fail "SIGTERM ended the program with status $status"
grep -q '^C1_09=0$' "$config/quorvel_k/Quorvel_K.ini" || fail "SIGTERM did not save the settings"
rm -rf "$config"
echo "PASSED"
