# What the window checks share, sourced: a virtual X display of its own, a
# work folder removed on exit, and the waits and lines of the paint program.
#   start_display; start_paint ARGS...; saved NNN; saved_frame NNN;
#   wait_for SECONDS COMMAND...; fail MESSAGE
work=$(mktemp -d)
xvfb=""
paint=""
cleanup() {
  [ -n "$paint" ] && kill "$paint" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/paint.log" ]; then sed 's/^/  paint: /' "$work/paint.log" >&2; fi
  exit 1
}

# wait_for SECONDS COMMAND...: retries the command until it succeeds.
wait_for() {
  local deadline=$(( $(date +%s) + $1 )); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# Xvfb picks a free display number and writes it to the descriptor.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Under AddressSanitizer the window program runs without the leak check:
# SDL unloads the X11 and EGL driver libraries on its way out, so what they
# keep for the process can no longer be named or suppressed. The scene
# driving it shares is leak-checked by the render tests.
# start_paint DIR ARGS...: runs paint in DIR; sets window.
start_paint() {
  local dir=$1; shift
  (cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec "$host" paint "$@") \
    >"$work/paint.log" 2>&1 &
  paint=$!
  wait_for 15 xdotool search --name 'watercolor-host paint' || fail "no paint window appeared"
  window=$(xdotool search --name 'watercolor-host paint' | head -n1)
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.5
}

saved() { grep -q "saved $work/watercolor-paint-$1.png at frame" "$work/paint.log"; }
saved_frame() { sed -n "s|^saved $work/watercolor-paint-$1.png at frame ||p" "$work/paint.log"; }

# wait_for_rest: until the window has used almost no CPU for a second.
ticks() { awk '{ print $14 + $15 }' "/proc/$paint/stat"; }
used=""
wait_for_rest() {
  local attempt before
  for attempt in $(seq 1 30); do
    before=$(ticks)
    sleep 1
    used=$(( $(ticks) - before ))
    [ "$used" -le 10 ] && return 0
  done
  return 1
}

# quit_paint: Q, and the program ends well.
quit_paint() {
  xdotool key q
  wait_for 10 sh -c "! kill -0 $paint" || fail "paint did not quit on Q"
  wait "$paint" || fail "paint exited with a failure"
  paint=""
}
