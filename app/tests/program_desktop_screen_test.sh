#!/usr/bin/env bash
# The program of this build on a desktop with a window manager: a virtual X
# server of its own under Debian's openbox (start_desktop of
# scripts/program-windows.sh), driven with xdotool as a person drives it,
# each case in a folder of its own with SANE's test device:
#   moved          the main window moved and sized from outside, back and
#                  forth to earlier rectangles ten times, each time followed
#                  by clicks on three of its controls that must hit them (a
#                  list, a field, a button); the preview moved likewise, a
#                  rectangle dragged on its image and copied each time;
#                  nothing scanned by a stray click;
#   keys           after a scan the keys go on into the field that had them;
#                  a list opened by a click takes Home and Enter, then End
#                  and Esc; keys typed afterwards reach the field clicked;
#   close          the window manager's close (Alt+F4) during an A3 scan at
#                  600 dpi ends the program after the page, settings saved;
#   preview-place  on a screen of 1600 by 1000 the first preview leaves the
#                  main window's title buttons uncovered: its × ends the
#                  program.
#   program_desktop_screen_test.sh <build folder> <source folder> <case>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
case=$3
# shellcheck source=../../scripts/program-windows.sh
. "$source/scripts/program-windows.sh"
pid=
work=
finish() {
  end_program "$pid"
  end_desktop
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED ($case): $*" >&2
  show_failure "quorvel_k_desktop_$case"
  exit 1
}
begin_case quorvel_k_desktop
scans="$work/scans"

# More client points of the main window (see program-windows.sh for the buttons).
fixed_text_field=(430 83)  # 文字列
preview_button=(68 178)
# The preview's: two rectangles on its image (a press inside the one shown
# would not start another), left top right bottom; its copy and close buttons.
drags=("20 40 70 80" "90 120 150 190")
copy_button=(526 517)
preview_close_button=(634 11)
# The top left of two lists' fields: SI表示 and 回転.
scanner_dialog_list=(110 74)
rotation_list=(360 206)
# The title buttons ？＿× of the main window: client left, top, right, bottom.
title_buttons=(418 4 510 18)

# Settings of a source, a save folder and numbered TIFF pages, plus the keys given.
write_settings() {
  printf '[SET]\n' >"$settings"
  local line
  for line in "$@"; do [[ "$line" == M_* ]] && printf '%s\n' "$line" >>"$settings"; done
  printf '[SET0]\nC0_01=test:0\nC0_02=%s\nC0_03=2\nC0_04=ScanImage\nC0_05=1\n[SET1]\nC1_01=2\n' "$scans" >>"$settings"
  for line in "$@"; do [[ "$line" == C1_* ]] && printf '%s\n' "$line" >>"$settings"; done
  return 0
}
# Waits up to 5 s for a window of the program whose top left on the screen is
# at <x> and between <top> and <bottom>; prints its id.
window_at() {
  local x=$1 top=$2 bottom=$3 tick id
  for ((tick = 0; tick < 50; tick++)); do
    for id in $(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null); do
      read -r X Y _ < <(window_rect "$id" 2>/dev/null) || continue
      if ((X == x && Y >= top && Y <= bottom)); then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
# Waits up to 5 s until window <id> of the program is no longer shown.
wait_gone() {
  local tick
  for ((tick = 0; tick < 50; tick++)); do
    LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
# Moves and sizes window <id> from outside to <x> <y> <width> <height> and
# waits until the server has it there (the window manager carries it out).
place() {
  local id=$1 x=$2 y=$3 width=$4 height=$5 tick
  xdotool windowsize "$id" "$width" "$height" windowmove "$id" "$x" "$y"
  for ((tick = 0; tick < 50; tick++)); do
    [[ "$(window_rect "$id")" == "$x $y $width $height" ]] && return 0
    sleep 0.1
  done
  fail "window $id stands at $(window_rect "$id"), not at $x $y $width $height"
}
# Drops the list whose field's top left is client point <left> <top> with a
# click on the field and checks it opens under the field, then closes it
# with <keys>.
drop_list() {
  local left=$1 top=$2 list
  shift 2
  click $((left + 70)) $((top + 9))
  list=$(window_at $((origin_x + left)) $((origin_y + top)) $((origin_y + top + 40))) ||
    fail "the list at $left,$top did not drop under its field"
  xdotool key --delay 50 "$@"
  wait_gone "$list" || fail "the list at $left,$top stayed open after $*"
}
# An image copied to the clipboard: its width x height.
copied_size() {
  xclip -selection clipboard -o -t image/png 2>/dev/null | identify-im6.q16 -format '%wx%h' - 2>/dev/null || true
}

case "$case" in
  moved)
    start_desktop 1280x1024 "$work/desktop" || fail "no desktop"
    write_settings M_LEFT=100 M_TOP=100
    start_program
    # Back and forth: away (moved, sized or both), then to an earlier rectangle.
    homes=("100 100 514 246" "600 300 514 246" "300 650 514 246")
    aways=("350 150 514 246" "600 300 300 150" "100 600 514 246" "300 650 514 300" "620 320 400 200"
           "100 100 514 246" "900 700 200 100" "300 300 514 246" "100 100 300 150" "600 650 514 246")
    letters=(a b c d e f g h i j)
    for round in "${!aways[@]}"; do
      # shellcheck disable=SC2086
      place "$main" ${aways[$round]}
      # shellcheck disable=SC2086
      place "$main" ${homes[$((round % 3))]}
      set_click_origin "$main"
      drop_list "${scanner_dialog_list[@]}" Escape
      click "${fixed_text_field[@]}"
      xdotool key --delay 30 End "${letters[$round]}"
      click "${source_button[@]}"
      list=$(find_program_window "$pid" '^スキャナの選択$' 10) || fail "round $round: the source list did not open"
      xdotool key Return
      wait_gone "$list" || fail "round $round: the source list stayed open"
    done
    echo "main window: ${#aways[@]} moves and sizes back and forth, each list, field and button hit"

    click "${preview_button[@]}"
    preview=$(find_program_window "$pid" '^Preview$') || fail "the preview did not open"
    read -r px py pwidth pheight < <(window_rect "$preview")
    for round in 0 1 2 3; do
      place "$preview" $((px - 200 + round * 50)) $((py - 100)) "$pwidth" "$pheight"
      place "$preview" "$px" "$py" "$pwidth" "$pheight"
      set_click_origin "$preview"
      echo cleared | xclip -selection clipboard
      read -r left top right bottom <<<"${drags[$((round % 2))]}"
      xdotool mousemove $((origin_x + left)) $((origin_y + top)) mousedown 1 \
        mousemove $((origin_x + left + 10)) $((origin_y + top + 10)) \
        mousemove $((origin_x + right)) $((origin_y + bottom)) mouseup 1
      click "${copy_button[@]}"
      for ((tick = 0; tick < 50; tick++)); do
        size=$(copied_size)
        [[ -n "$size" ]] && break
        sleep 0.1
      done
      [[ "$size" == "$((right - left))x$((bottom - top))" ]] || fail "round $round: the preview copied '${size:-nothing}'"
    done
    click "${preview_close_button[@]}"
    wait_gone "$preview" || fail "the preview's close button did not close it"
    echo "preview: moved back and forth 4 times, the dragged rectangle copied each time ($size), closed"

    set_click_origin "$main"
    close_program
    [[ "$(stored C0_04)" == "ScanImage$(printf %s "${letters[@]}")" ]] || fail "the field kept '$(stored C0_04)'"
    [[ ! -e "$scans" ]] || fail "a stray click scanned: $(ls "$scans")"
    ;;

  keys)
    start_desktop 1024x768 "$work/desktop" || fail "no desktop"
    write_settings C1_05=2
    start_program
    click "${fixed_text_field[@]}"
    xdotool key ctrl+a
    xdotool type --delay 30 abc
    click "${scan_button[@]}"
    wait_for_files "$scans" 1
    xdotool type --delay 30 def
    drop_list "${rotation_list[@]}" Home Return
    drop_list "${rotation_list[@]}" End Escape
    click "${fixed_text_field[@]}"
    xdotool key --delay 30 End g h
    [[ -z "$(message_boxes)" ]] || fail "a message box is open"
    close_program
    [[ "$(stored C0_04)" == abcdefgh ]] || fail "the field kept '$(stored C0_04)'"
    [[ "$(stored C1_05)" == 0 && "$(stored C1_06)" == 0 ]] ||
      fail "rotation $(stored C1_05) (Home chose 0, Esc kept it), scanner dialog $(stored C1_06)"
    [[ "$(ls "$scans")" == abc0001.tif ]] || fail "scanned $(ls "$scans")"
    echo "after a scan: keys into the field, the list took Home Enter and End Esc, the field clicked took the rest"
    ;;

  close)
    start_desktop 1024x768 "$work/desktop" || fail "no desktop"
    # A3 at 600 dpi, the device pausing 10 ms after each buffer it hands
    # over: a scan of about six seconds on an idle machine, longer on a busy one.
    printf 'read-limit true\nread-limit-size 65536\nread-delay true\nread-delay-duration 10000\n' >>"$work/sane/test.conf"
    write_settings C1_08=7 C1_09=2
    start_program
    click "${scan_button[@]}"
    # Well inside the scan.
    sleep 2
    [[ ! -e "$scans/ScanImage0001.tif" ]] || fail "the scan ended before the close could come"
    xdotool key alt+F4
    wait_program_end 120 || fail "the program runs on after a window manager's close during the scan"
    page=$(identify-im6.q16 -format '%m %wx%h' "$scans/ScanImage0001.tif") || fail "no whole page"
    a3=$(awk 'BEGIN { printf "%dx%d", 297 / 25.4 * 600, 420 / 25.4 * 600 }')
    [[ "$page" == "TIFF $a3" ]] || fail "the page is $page, not an A3 page at 600 dpi ($a3)"
    [[ "$(stored C0_05)" == 2 && -n "$(stored M_TOP)" ]] || fail "the settings were not saved: $(cat "$settings")"
    echo "closed by the window manager during the scan: the page ($page) written, settings saved, status 0"
    ;;

  preview-place)
    start_desktop 1600x1000 "$work/desktop" || fail "no desktop"
    write_settings
    start_program
    click "${preview_button[@]}"
    preview=$(find_program_window "$pid" '^Preview$') || fail "the preview did not open"
    read -r px py pwidth pheight < <(window_rect "$preview")
    left=$((origin_x + title_buttons[0])) top=$((origin_y + title_buttons[1]))
    right=$((origin_x + title_buttons[2])) bottom=$((origin_y + title_buttons[3]))
    if ((px < right && px + pwidth > left && py < bottom && py + pheight > top)); then
      fail "the preview at $px,$py ${pwidth}x$pheight covers the title buttons at $left,$top-$right,$bottom"
    fi
    close_program
    echo "first preview at $px,$py: the title buttons at $left,$top-$right,$bottom uncovered, × ended the program"
    ;;

  *)
    echo "usage: $0 <build folder> <source folder> moved|keys|close|preview-place" >&2
    exit 2
    ;;
esac
echo PASSED
