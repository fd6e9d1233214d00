#!/usr/bin/env bash
# A scripted session of the installed program on a virtual screen: it
# chooses the scanner "test:0" (SANE's test device, from the configuration
# installed beside the program), scans three pages into <folder> as
# ScanImage0001.tif ... (a file already there is never replaced: the
# program adds "_2" ...), photographs the screen and closes the program.
# Prints "scanned: <path> (<format> <w>x<h>)" for every new file ImageMagick
# reads and "screenshot: <path>"; exits 0 only with three such files and
# the program's own exit status 0. Only the processes it started are ended.
# Any locale will do, none at all included: the program's windows are found
# by its process id and their titles (scripts/program-windows.sh).
#   scripts/scripted-session.sh <prefix> <folder>
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 <prefix> <folder>" >&2
  exit 2
fi
scripts=$(dirname "$(realpath "$0")")
# shellcheck source=program-windows.sh
. "$scripts/program-windows.sh"
prefix=$(realpath -m "$1")
folder=$(realpath -m "$2")
program="$prefix/bin/quorvel_k"
[[ -x "$program" ]] || { echo "scripted-session: no program at $program" >&2; exit 1; }

# A virtual screen of our own when there is none.
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

config=$(mktemp -d)
program_pid=
finish() {
  end_program "$program_pid"
  rm -rf "$config"
}
trap finish EXIT
fail() {
  echo "scripted-session: $*" >&2
  exit 1
}

# The program's settings: the folder, numbered names from 1, TIFF.
mkdir -p "$folder" "$config/quorvel_k" "$prefix/session"
cat >"$config/quorvel_k/Quorvel_K.ini" <<INI
[SET0]
C0_02=$folder
C0_03=2
C0_04=ScanImage
C0_05=1
[SET1]
C1_01=2
INI
# The files a scan writes (neither hidden temporaries nor the control's
# probe) that were not there before, in name order.
declare -A existing=()
scans() {
  local path name
  for path in "$folder"/*; do
    name=${path##*/}
    [[ -f "$path" && "$name" != .* && "$name" != '~'* ]] && echo "$name"
  done
}
while read -r name; do [[ -n "$name" ]] && existing[$name]=1; done < <(scans)
new_files() {
  local name
  while read -r name; do [[ -n "$name" && -z "${existing[$name]+set}" ]] && echo "$name"; done < <(scans)
}

export PLAT_BACKEND=qt PLAT_FONTS=system
export SANE_CONFIG_DIR="$prefix/share/quorvel_k/sane"
export XDG_CONFIG_HOME="$config"
"$program" &
program_pid=$!

window=$(find_program_window "$program_pid" '^Quorvel! Tandry$') || fail "the main window did not appear"
set_click_origin "$window"

# The source button, then Return in the source list: its first device, "test:0".
click "${source_button[@]}"
list=$(find_program_window "$program_pid" '^スキャナの選択$') || fail "the scanner list did not appear"
xdotool windowfocus --sync "$list" key Return
wait_window_gone "$program_pid" '^スキャナの選択$' || true

# Three scans, each one more file of a size that no longer changes. The
# program takes no click while it is busy (the choice of the source may still
# be ending): a click that made no file within 10 s is made again; one that
# comes while the scan runs is not acted on.
added=()
for page in 1 2 3; do
  last_sizes=
  for ((tick = 0; tick < 120; tick++)); do
    ((tick % 20 == 0)) && ((${#added[@]} < page)) && click "${scan_button[@]}"
    sleep 0.5
    mapfile -t added < <(new_files)
    ((${#added[@]} >= page)) || continue
    sizes=$(cd "$folder" && stat -c %s -- "${added[@]}")
    [[ "$sizes" == "$last_sizes" ]] && break
    last_sizes=$sizes
  done
  mapfile -t added < <(new_files)
  ((${#added[@]} >= page)) || fail "scan $page wrote no file within 60 s"
done

screenshot="$prefix/session/main-window.png"
import-im6.q16 -window root "$screenshot"
click "${close_button[@]}"
status=
for ((tick = 0; tick < 40; tick++)); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid" && status=0 || status=$?
    program_pid=
    break
  fi
  sleep 0.5
done
[[ -n "$status" ]] || fail "the program did not end within 20 s of its close button"

readable=0
while read -r name; do
  [[ -n "$name" ]] || continue
  facts=$(identify-im6.q16 -format '%m %wx%h' "$folder/$name" 2>/dev/null) || continue
  echo "scanned: $folder/$name ($facts)"
  readable=$((readable + 1))
done < <(new_files)
echo "screenshot: $screenshot"
((status == 0)) || fail "the program ended with status $status"
((readable == 3)) || fail "$readable readable files, not 3"
