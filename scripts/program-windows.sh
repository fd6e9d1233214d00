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
# is still there 10 s after SIGTERM (a modal message box holds the close
# back) is killed.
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
