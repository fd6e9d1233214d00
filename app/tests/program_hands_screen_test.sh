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
#                  answered, exit status 0;
#   paste          texts holding a line feed, tabs, DEL and a C1 character
#                  put on the X clipboard with xclip and pasted into 保存先
#                  and 文字列 (ctrl+a ctrl+v Tab): the fields show them without
#                  those characters, the scan writes into exactly the folder
#                  shown, and a restart shows it again;
#   start-number   12345 and -3 typed into 振番 and SCAN clicked straight from
#                  the field (it takes no focus): the number used is the one
#                  the field holds once left (9999, 0), never the scanner
#                  message, and the number kept is the one shown after a
#                  restart;
#   foreign-keys   letters beyond ASCII typed on a German keyboard layout
#                  (ä ö ß, é and 日 typed by xdotool, € and @ with AltGr held)
#                  reach 文字列 and 保存先, the scanned page's name and folder;
#   signal         SIGTERM while the source list, the information window or
#                  a message box is open: the program ends with status 0
#                  within 20 s and its settings are saved;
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
pid=
work=
clip_pid=
layout=
finish() {
  end_program "$pid"
  end_program "$clip_pid"
  [[ -z "$layout" ]] || setxkbmap "$layout"
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED ($case): $*" >&2
  show_failure "quorvel_k_hands_$case"
  exit 1
}
begin_case quorvel_k_hands

# More client points of the main window (see program-windows.sh for the buttons).
folder_field=(400 39)
text_field=(400 83)
number_field=(380 105)
paper_list=(178 149)
info_button=(68 200)

# start [NAME=value ...]: the program with no locale variable but those given.
start() { start_program "$@"; }
# start_in_field <folder> <x> <y>: the program, scanning into <folder>, its
# field at <x> <y> clicked and its text selected (ctrl+a).
start_in_field() {
  write_settings "$1" ScanImage
  start
  xdotool windowfocus --sync "$main"
  click "$2" "$3"
  xdotool key --delay 30 ctrl+a
}
write_settings() { # <folder> <fixed text>
  printf '[SET0]\nC0_01=test:0\nC0_02=%s\nC0_03=2\nC0_04=%s\nC0_05=1\n[SET1]\nC1_01=2\n' "$1" "$2" >"$settings"
}
# Sets clip to the X clipboard's text exactly (a trailing line feed included).
read_clipboard() {
  clip=$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; echo .) || clip=.
  clip=${clip%.}
}
# Puts <text> on the X clipboard as another program does: xclip owns it
# until someone else takes it (the program, when it copies).
offer() {
  end_program "$clip_pid"
  printf '%s' "$1" | xclip -quiet -selection clipboard -t UTF8_STRING -i >/dev/null 2>&1 &
  clip_pid=$!
  local tick
  for ((tick = 0; tick < 50; tick++)); do
    read_clipboard
    [[ "$clip" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "xclip did not take the clipboard"
}
# Sets shown to the text the field at <x> <y> shows, copied as a person
# copies it (ctrl+a ctrl+c); leaves the focus in that field.
field_text() {
  local mark="not copied $RANDOM" tick
  offer "$mark"
  click "$1" "$2"
  xdotool key --delay 30 ctrl+a ctrl+c
  for ((tick = 0; tick < 50; tick++)); do
    read_clipboard
    [[ "$clip" != "$mark" ]] && break
    sleep 0.1
  done
  [[ "$clip" != "$mark" ]] || fail "the field at $1,$2 copied nothing"
  shown=$clip
}
# Fails when a message box is open.
no_message_box() { [[ -z "$(message_boxes)" ]] || fail "$1: a message box is open"; }
# Waits up to 30 s for a message box; prints its id.
wait_message_box() {
  local tick box
  for ((tick = 0; tick < 60; tick++)); do
    box=$(message_boxes)
    [[ -n "$box" ]] && { head -n 1 <<<"$box"; return 0; }
    sleep 0.5
  done
  return 1
}
# The character the key <name> (AD03: e) types with AltGr held, by the
# server's keyboard layout: its third symbol, or its first when it has none.
with_altgr() {
  local symbols first third
  symbols=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null | sed -n "/key <$1> {/,/};/p" | sed -n 's/.*\[\(.*\)\].*/\1/p' | head -n 1)
  IFS=', ' read -r first _ third _ <<<"$(tr -s ' ' <<<"$symbols")"
  case ${third:-$first} in
    EuroSign) printf '€' ;;
    at) printf '@' ;;
    *) printf '%s' "${third:-$first}" ;;
  esac
}
# Files below <folder> (any depth) whose path holds a control character.
control_paths() { find "$1" -print0 | LC_ALL=C grep -zcP '[\x01-\x1f\x7f]|\xc2[\x80-\x9f]' || true; }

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

  signal)
    # What each case opens, and the title of the window it opens.
    cases=("source list|source|^スキャナの選択$" "information window|info|^Quorvel! Tandry Ver" \
      "message box|scan|^Quorvel! Tandry$")
    for row in "${cases[@]}"; do
      IFS='|' read -r what opener title <<<"$row"
      rm -f "$settings"
      # A relative folder makes SCAN answer with a message box.
      write_settings relative/folder ScanImage
      sed -i 's/^C0_05=1$/C0_05=7/' "$settings"
      start
      case "$opener" in
        source) click "${source_button[@]}" ;;
        info) click "${info_button[@]}" ;;
        scan) click "${scan_button[@]}" ;;
      esac
      for ((tick = 0; tick < 60; tick++)); do
        opened=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name "$title" 2>/dev/null |
          grep -vx "$main" | head -n 1) || opened=
        [[ -n "$opened" ]] && break
        sleep 0.5
      done
      [[ -n "$opened" ]] || fail "$what: it did not open"
      kill -TERM "$pid"
      wait_program_end 20 || fail "$what: the program still runs 20 s after SIGTERM"
      [[ "$(stored M_TOP)" =~ ^[0-9]+$ && "$(stored C0_05)" == 7 ]] ||
        fail "$what: the settings were not saved: $(cat "$settings")"
      echo "SIGTERM with the $what open: ended, settings saved"
    done
    ;;

  paste)
    # A path as a terminal copies it: a line feed inside and at its end,
    # tabs, DEL and NEL (C1); what a person may paste from anywhere.
    pasted_folder=$'pa\tste\nnl\x7fdel\xc2\x85x\n'
    pasted_text=$'tx\tt\x7fname\xc2\x9b\n'
    # Pasted into a one-line field they lose those characters.
    folder="$work/pastenldelx"
    text=txtname
    offer "$work/$pasted_folder"
    start_in_field "$work/start" "${folder_field[@]}"
    xdotool key --delay 30 ctrl+v Tab
    offer "$pasted_text"
    click "${text_field[@]}"
    xdotool key --delay 30 ctrl+a ctrl+v Tab
    field_text "${folder_field[@]}"
    [[ "$shown" == "$folder" ]] || fail "保存先 shows $(printf '%q' "$shown")"
    field_text "${text_field[@]}"
    [[ "$shown" == "$text" ]] || fail "文字列 shows $(printf '%q' "$shown")"
    click "${scan_button[@]}"
    wait_for_files "$folder" 1
    [[ -f "$folder/${text}0001.tif" ]] || fail "the scan wrote $(ls "$folder")"
    [[ "$(control_paths "$work")" == 0 ]] || fail "a path with a control character: $(find "$work" | od -c | head)"
    no_message_box "after the scan"
    close_program
    [[ "$(stored C0_02)" == "$folder" && "$(stored C0_04)" == "$text" ]] ||
      fail "kept $(stored C0_02 | od -c | head -n 3) / $(stored C0_04)"
    start
    xdotool windowfocus --sync "$main"
    field_text "${folder_field[@]}"
    [[ "$shown" == "$folder" ]] || fail "after a restart 保存先 shows $(printf '%q' "$shown")"
    close_program
    echo "pasted $(printf '%q' "$pasted_folder") and $(printf '%q' "$pasted_text"): scanned into $folder as ${text}0001.tif, kept"
    ;;

  start-number)
    # Typed out of range and used at once, the number is the one the field
    # takes when left (the start number runs from 0 to 9999).
    for typed_and_held in "12345 9999" "-3 0"; do
      read -r typed held <<<"$typed_and_held"
      scans="$work/scans$held"
      start_in_field "$scans" "${number_field[@]}"
      xdotool type --delay 30 -- "$typed"
      click "${scan_button[@]}"
      wait_for_files "$scans" 1
      file="$scans/ScanImage$(printf '%04d' "$held").tif"
      [[ -f "$file" ]] || fail "$typed: the scan wrote $(ls "$scans")"
      # 9999 is the last number: that page is told so; below it the number
      # counts up without a word.
      if ((held == 9999)); then
        box=$(wait_message_box) || fail "$typed: no message at the last number"
        xdotool windowfocus --sync "$box" key Return
        kept=9999
      else
        kept=$((held + 1))
      fi
      sleep 1
      no_message_box "$typed"
      close_program
      [[ "$(stored C0_05)" == "$kept" ]] || fail "$typed: kept $(stored C0_05), not $kept"
      start
      xdotool windowfocus --sync "$main"
      field_text "${number_field[@]}"
      [[ "$shown" == "$kept" ]] || fail "$typed: after a restart 振番 shows '$shown', not $kept"
      close_program
      echo "typed $typed, scanned straight away: $(basename "$file"), $kept kept"
    done
    ;;

  foreign-keys)
    layout=$(setxkbmap -query | sed -n 's/^layout: *//p')
    [[ -n "$layout" ]] || fail "no keyboard layout to restore"
    setxkbmap de
    # A letter the server's layout lacks (all of these where setxkbmap does
    # not take, as on some virtual servers) xdotool puts on a spare key for
    # its press only and takes it off again soon after: the delay leaves the
    # program, however busy the machine, the time to read the key's meaning.
    spare_key_ms=400
    scans="$work/scans"
    start_in_field "$scans" "${text_field[@]}"
    xdotool key --delay "$spare_key_ms" adiaeresis odiaeresis ssharp a
    xdotool type --delay "$spare_key_ms" "é日"
    # € and @, which a German keyboard types with AltGr (xdotool holds it
    # where the layout has them), then AltGr held over e and q as a person
    # holds it: they type what the server's layout gives them there (€ and
    # @ on a German one), never nothing.
    xdotool key --delay "$spare_key_ms" EuroSign at
    xdotool keydown ISO_Level3_Shift key --delay 30 e q keyup ISO_Level3_Shift
    text="äößaé日€@$(with_altgr AD03)$(with_altgr AD01)"
    field_text "${text_field[@]}"
    [[ "$shown" == "$text" ]] || fail "文字列 shows '$shown', not '$text'"
    # The same keys at the end of 保存先 (the toolkit's own edit).
    click "${folder_field[@]}"
    xdotool key --delay 30 End slash
    xdotool key --delay "$spare_key_ms" adiaeresis ssharp
    xdotool type --delay "$spare_key_ms" "é日"
    xdotool keydown ISO_Level3_Shift key --delay 30 e keyup ISO_Level3_Shift
    folder="$scans/äßé日$(with_altgr AD03)"
    field_text "${folder_field[@]}"
    [[ "$shown" == "$folder" ]] || fail "保存先 shows '$shown', not '$folder'"
    click "${scan_button[@]}"
    wait_for_files "$folder" 1
    [[ -f "$folder/${text}0001.tif" ]] || fail "the scan wrote $(ls "$folder")"
    close_program
    [[ "$(stored C0_04)" == "$text" && "$(stored C0_02)" == "$folder" ]] ||
      fail "kept $(stored C0_02) / $(stored C0_04)"
    echo "typed ä ö ß a é 日, AltGr e q on a German layout: scanned into $folder as ${text}0001.tif"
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
    echo "usage: $0 <build folder> <source folder> locale|typing|queued-clicks|paste|start-number|foreign-keys|signal|paper-list" >&2
    exit 2
    ;;
esac
echo PASSED
