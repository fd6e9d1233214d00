# Finding the windows of a running program on an X display, and ending it,
# sourced by the scripts that drive it with xdotool. Windows are found by the program's
# process id and their title; the search runs in a UTF-8 locale of its own,
# so a Japanese title is read whatever the caller's locale (the POSIX locale
# of a minimal system included). A window destroyed while the search walks
# the tree gives an X error: the search is tried again, not given up.

# The first visible window of process <pid> whose title matches the extended
# regular expression <title>, waiting up to [seconds] (default 30) for it.
# Prints its id; fails when none appeared in time.
find_program_window() {
  local pid=$1 title=$2 seconds=${3:-30}
  local deadline=$((SECONDS + seconds)) ids
  while :; do
    ids=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name "$title" 2>/dev/null) || ids=
    if [[ -n "$ids" ]]; then
      head -n 1 <<<"$ids"
      return 0
    fi
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Waits up to [seconds] (default 30) until process <pid> shows no window
# whose title matches <title>. False when one is still there.
wait_window_gone() {
  local pid=$1 title=$2 seconds=${3:-30}
  local deadline=$((SECONDS + seconds))
  while LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.5
  done
}

# Takes window <id>'s top-left corner on the screen as the origin of click.
set_click_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  origin_x=$X
  origin_y=$Y
}

# Clicks the point <x> <y> of the window set_click_origin was given (its
# client area: the program's windows have no frame). The server takes the
# move and the press in order; no --sync, which waits for ever when the
# pointer is already there.
click() { xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) click 1; }

# Ends process <pid> (a child of the caller) when it still runs, also when
# it was stopped, and waits for it; nothing when <pid> is empty. One that
# is still there 10 s after SIGTERM (a hung program) is killed, so that a
# failing case ends.
end_program() {
  local pid=$1 tick
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null || return 0
  kill -CONT "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  for ((tick = 0; tick < 100; tick++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# A desktop of its own for cases that need a window manager: a virtual X
# server of <width>x<height> on a display number it picks itself, with
# Debian's openbox managing its windows (the system's settings: the user's
# own are kept out through <folder>, which holds the server's and openbox's
# files). Points DISPLAY at it once openbox has taken the screen; sets
# desktop_server and desktop_manager, which end_desktop ends.
start_desktop() {
  local size=$1 folder=$2 number= tick
  mkdir -p "$folder/home"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  desktop_server=$!
  for ((tick = 0; tick < 100; tick++)); do
    read -r number <"$folder/display" 2>/dev/null || true
    [[ -n "$number" ]] && break
    kill -0 "$desktop_server" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$number" ]] || { cat "$folder/xvfb.log" >&2; return 1; }
  export DISPLAY=":$number"
  (export HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" && exec openbox --sm-disable) \
    >"$folder/openbox.log" 2>&1 &
  desktop_manager=$!
  for ((tick = 0; tick < 100; tick++)); do
    # openbox names the desktops on the root window once it manages the screen.
    xdotool get_num_desktops >/dev/null 2>&1 && return 0
    kill -0 "$desktop_manager" 2>/dev/null || break
    sleep 0.1
  done
  cat "$folder/openbox.log" >&2
  return 1
}

# Ends the window manager and the server start_desktop started.
end_desktop() {
  local pid
  for pid in "${desktop_manager:-}" "${desktop_server:-}"; do
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  desktop_manager= desktop_server=
  return 0
}

# The geometry of window <id> as "x y width height" on the screen.
window_rect() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# ---- One case of the program of a build driven from outside. The script
# that sources this sets build, source and case and defines fail; begin_case
# sets program, work (the case's own folder) and settings (the settings file
# the program reads there); start_program sets pid and main.

# The main window's client points a person clicks (the window has no frame).
source_button=(208 60)
scan_button=(218 201)
close_button=(496 11)

# begin_case <label>: the program of the build, a fresh folder for the case
# under the build (<label>.XXXXXX) and the build's test device as its scanner.
begin_case() {
  program="$build/bin/quorvel_k"
  work=$(mktemp -d "$build/$1.XXXXXX")
  settings="$work/config/quorvel_k/Quorvel_K.ini"
  use_test_device
}

# The case's SANE configuration: the build's test device alone.
use_test_device() {
  mkdir -p "$work/sane" "$(dirname "$settings")"
  echo test >"$work/sane/dll.conf"
  cp "$build/quorvel_k_sane/test.conf" "$work/sane/test.conf"
}

# For a case that failed: what the screen showed (artifacts/screen/<name>.png
# of the build), the program's windows and what it wrote to stderr.
show_failure() {
  local id
  mkdir -p "$build/artifacts/screen"
  import-im6.q16 -window root "$build/artifacts/screen/$1.png" 2>/dev/null || true
  if [[ -n "${pid:-}" ]]; then
    for id in $(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null); do
      echo "window: $(LC_ALL=C.UTF-8 xdotool getwindowname "$id" 2>/dev/null) at $(window_rect "$id" 2>/dev/null)" >&2
    done
  fi
  [[ -s "$work/stderr" ]] && sed 's/^/program: /' "$work/stderr" >&2
  return 0
}

# start_program [NAME=value ...]: the program in the case's folder with no
# locale variable but those given; sets pid, main (its window) and the
# origin of click.
start_program() {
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

# Waits up to <seconds> for the program to end; false when it still runs.
# An end with a status other than 0 fails the case.
wait_program_end() {
  local seconds=$1 tick status=0
  for ((tick = 0; tick < seconds * 2; tick++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" || status=$?
      pid=
      ((status == 0)) || fail "the program ended with status $status"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# Clicks the close button; the program must end within 20 s with status 0.
close_program() {
  click "${close_button[@]}"
  wait_program_end 20 || fail "the program did not end within 20 s of its close button"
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

# The raw value of a key in the settings file.
stored() { sed -n "s/^$1=//p" "$settings"; }
