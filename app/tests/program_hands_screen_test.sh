#!/usr/bin/env bash
# The program of this build in a person's hands on a real screen (the Qt
# backend under the virtual X server of scripts/screen-tests.sh), driven from
# outside with xdotool as a person drives it, each case in a folder of its
# own with SANE's test device:
#   locale         a Japanese save folder and fixed text, scanned and kept in
#                  the settings file as UTF-8, with no locale at all, in the C
#                  locale and in a UTF-8 locale;
#   typing         a folder typed into 保存先 with "/" inside and at its end,
#                  then End, Backspace and Delete, is the folder the scan uses
#                  and the one kept, with no control character; a relative
#                  folder is refused and never made;
#   queued-clicks  a click on 機器選択 and one on SCAN sent while the program
#                  is stopped (SIGSTOP), then SIGCONT: no scanner message, the
#                  source list answered, a later scan and the close button
#                  answered, exit status 0.
#   paper-list     the paper-size list ｽｷｬﾝｻｲｽﾞ with A3 chosen drops all its 14
#                  rows (15 pixels each inside a border), ﾃﾞﾌｫﾙﾄ first, and a
#                  click on ﾃﾞﾌｫﾙﾄ chooses it.
#   program_hands_screen_test.sh <build folder> <source folder> <case>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
case=$3
# shellcheck source=../../scripts/program-windows.sh
. "$source/scripts/program-windows.sh"
program="$build/bin/quorvel_k"
work=$(mktemp -d "$build/quorvel_k_hands.XXXXXX")
settings="$work/config/quorvel_k/Quorvel_K.ini"
pid=
finish() {
  end_program "$pid"
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED ($case): $*" >&2
  # What the screen showed, and the program's windows.
  mkdir -p "$build/artifacts/screen"
  import-im6.q16 -window root "$build/artifacts/screen/quorvel_k_hands_$case.png" 2>/dev/null || true
  if [[ -n "$pid" ]]; then
    LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null |
      sed 's/^/window: /' >&2 || true
  fi
  [[ -s "$work/stderr" ]] && sed 's/^/program: /' "$work/stderr" >&2
  exit 1
}

mkdir -p "$work/sane" "$(dirname "$settings")"
echo test >"$work/sane/dll.conf"
cp "$build/quorvel_k_sane/test.conf" "$work/sane/test.conf"

# The main window's client points a person clicks (the window has no frame).
source_button=(208 60)
scan_button=(218 201)
close_button=(496 11)
folder_field=(400 39)
paper_list=(178 149)

# start [NAME=value ...]: the program in its own folder with no locale
# variable but those given; sets pid, main (its window) and the origin.
start() {
  local unset=(-u LANG -u LANGUAGE) name
  for name in $(compgen -e); do [[ "$name" == LC_* ]] && unset+=(-u "$name"); done
  (cd "$work" && exec env "${unset[@]}" "$@" PLAT_BACKEND=qt SANE_CONFIG_DIR="$work/sane" \
    XDG_CONFIG_HOME="$work/config" "$program") 2>"$work/stderr" &
  pid=$!
  main=$(find_program_window "$pid" '^Quorvel! Tandry$') || fail "the main window did not appear"
  set_click_origin "$main"
}
# Windows of the program titled as the main window other than it: message boxes.
message_boxes() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name '^Quorvel! Tandry$' 2>/dev/null |
    grep -vx "$main" || true
}
# Waits for <count> files in <folder>, each of a size that no longer changes.
wait_for_files() {
  local folder=$1 count=$2 tick sizes last=
  for ((tick = 0; tick < 120; tick++)); do
    sleep 0.5
    [[ -d "$folder" ]] || continue
    sizes=$(find "$folder" -maxdepth 1 -type f ! -name '.*' ! -name '~*' -printf '%f %s\n' | sort)
    (($(grep -c . <<<"$sizes") >= count)) || continue
    [[ "$sizes" == "$last" ]] && return 0
    last=$sizes
  done
  fail "no $count file(s) in $folder within 60 s: $(ls -A "$folder" 2>&1)"
}
# Clicks the close button; the program must end within 20 s with status 0.
close_program() {
  click "${close_button[@]}"
  local tick status=0
  for ((tick = 0; tick < 40; tick++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      pid=
      ((status == 0)) || fail "the program ended with status $status"
      return 0
    fi
    sleep 0.5
  done
  fail "the program did not end within 20 s of its close button"
}
# The raw value of a key in the settings file.
stored() { sed -n "s/^$1=//p" "$settings"; }
write_settings() { # <folder> <fixed text>
  printf '[SET0]\nC0_01=test:0\nC0_02=%s\nC0_03=2\nC0_04=%s\nC0_05=1\n[SET1]\nC1_01=2\n' "$1" "$2" >"$settings"
}

case "$case" in
  locale)
    folder="$work/保存先 フォルダ"
    text="日本語の名前"
    for locale in "" LC_ALL=C LANG=C.UTF-8; do
      rm -rf "$folder"
      write_settings "$folder" "$text"
      # shellcheck disable=SC2086
      start $locale
      click "${scan_button[@]}"
      wait_for_files "$folder" 1
      file="$folder/${text}0001.tif"
      [[ -f "$file" ]] || fail "locale '$locale': not $file but $(ls "$folder")"
      facts=$(identify-im6.q16 -format '%m %wx%h' "$file") || fail "locale '$locale': identify refuses $file"
      [[ "$facts" == "TIFF 157x196" ]] || fail "locale '$locale': $facts"
      close_program
      iconv -f UTF-8 -t UTF-8 "$settings" >/dev/null || fail "locale '$locale': the settings file is not UTF-8"
      [[ "$(stored C0_02)" == "$folder" && "$(stored C0_04)" == "$text" && "$(stored C0_05)" == 2 ]] ||
        fail "locale '$locale': kept $(stored C0_02) / $(stored C0_04) / $(stored C0_05)"
      echo "locale '${locale:-none}': $file ($facts), settings kept in UTF-8"
    done
    ;;

  typing)
    folder="$work/typed/a b/out"
    write_settings "" ScanImage
    start
    xdotool windowfocus --sync "$main"
    click "${folder_field[@]}"
    xdotool type --delay 30 "$folder/"
    xdotool key --delay 30 End BackSpace Delete
    click "${scan_button[@]}"
    wait_for_files "$folder" 1
    [[ -f "$folder/ScanImage0001.tif" ]] || fail "the scan wrote $(ls "$folder")"
    [[ -z "$(find "$work/typed" -type f ! -path "$folder/*")" ]] || fail "files outside the typed folder"
    close_program
    kept=$(stored C0_02)
    [[ "$kept" == "$folder" ]] || fail "kept '$kept' ($(stored C0_02 | od -c | head -n 3))"
    [[ "$(stored C0_02 | tr -d '[:cntrl:]')" == "$kept" ]] || fail "a control character in the field"
    echo "typed '$folder/', End, Backspace, Delete: scanned into it and kept it"

    # A relative folder: refused with a message, nothing made where the program runs.
    write_settings "" ScanImage
    start
    xdotool windowfocus --sync "$main"
    click "${folder_field[@]}"
    xdotool type --delay 30 "out/jpeg"
    click "${scan_button[@]}"
    for ((tick = 0; tick < 60; tick++)); do
      box=$(message_boxes)
      [[ -z "$box" ]] || break
      sleep 0.5
    done
    [[ -n "$box" ]] || fail "no message for a relative folder"
    xdotool windowfocus --sync "$box" key Return
    [[ ! -e "$work/out" ]] || fail "the relative folder was made"
    close_program
    echo "typed 'out/jpeg': refused with a message, nothing made"
    ;;

  queued-clicks)
    write_settings "$work/scans" ScanImage
    start
    kill -STOP "$pid"
    click "${source_button[@]}"
    click "${scan_button[@]}"
    kill -CONT "$pid"
    list=$(find_program_window "$pid" '^スキャナの選択$') || fail "the source list did not appear"
    xdotool windowfocus --sync "$list" key Return
    wait_window_gone "$pid" '^スキャナの選択$' || true
    # The queued scan click is not acted on during the choice (it may be
    # after it): a later click scans.
    click "${scan_button[@]}"
    wait_for_files "$work/scans" 1
    [[ -z "$(message_boxes)" ]] || fail "a message box is open"
    close_program
    echo "queued clicks: the source chosen, $(ls "$work/scans" | wc -l) page(s) scanned, no message, closed"
    ;;

  paper-list)
    write_settings "$work/scans" ScanImage
    printf 'C1_09=7\n' >>"$settings"  # A3-横, the eighth of the 14 sizes
    start
    click "${paper_list[@]}"
    # The dropped list: the program's one window beside the main window.
    for ((tick = 0; tick < 60; tick++)); do
      list=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null | grep -vx "$main" |
        head -n 1) || list=
      [[ -n "$list" ]] && break
      sleep 0.5
    done
    [[ -n "$list" ]] || fail "the paper-size list did not drop"
    eval "$(xdotool getwindowgeometry --shell "$list")"
    rows=14 row_height=15
    ((HEIGHT == rows * row_height + 2)) || fail "the dropped list is $HEIGHT pixels high, not $((rows * row_height + 2))"
    # The first row, inside the list's one-pixel border.
    xdotool mousemove $((X + 20)) $((Y + 1 + row_height / 2)) click 1
    for ((tick = 0; tick < 20; tick++)); do
      LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null | grep -qx "$list" || break
      sleep 0.5
    done
    close_program
    [[ "$(stored C1_09)" == 0 ]] || fail "the click on the first row chose size $(stored C1_09), not ﾃﾞﾌｫﾙﾄ (0)"
    echo "paper sizes: all $rows rows dropped ($HEIGHT pixels), ﾃﾞﾌｫﾙﾄ chosen by a click"
    ;;

  *)
    echo "usage: $0 <build folder> <source folder> locale|typing|queued-clicks|paper-list" >&2
    exit 2
    ;;
esac
echo PASSED
