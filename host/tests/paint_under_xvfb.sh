#!/usr/bin/env bash
# Drives `watercolor-host paint` on a virtual X display with a synthetic
# mouse and keyboard: saves the canvas before and after a drag, checks that
# the second picture shows paint along the drag and the background far from
# it, that a resting canvas uses no CPU, and that the recorded session plays
# back with `render`.
#   paint_under_xvfb.sh WATERCOLOR_HOST PICTURE_PROBE
set -euo pipefail
host=$1
probe=$2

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
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

"$host" paint --size 480x320 --seed 3 --save-dir "$work" --record "$work/session.txt" \
  >"$work/paint.log" 2>&1 &
paint=$!
wait_for 15 xdotool search --name 'watercolor-host paint' || fail "no paint window appeared"
window=$(xdotool search --name 'watercolor-host paint' | head -n1)
xdotool windowfocus "$window" 2>/dev/null || true
sleep 0.5

saved() { grep -q "saved $work/watercolor-paint-$1.png" "$work/paint.log"; }

# The canvas before any paint.
xdotool key --window "$window" s 2>/dev/null || xdotool key s
wait_for 10 saved 001 || fail "no picture saved before painting"

# A horizontal drag across the middle, then a pen hovering along the top.
xdotool mousemove --window "$window" 100 160
xdotool mousedown 1
for x in $(seq 110 10 380); do
  xdotool mousemove --window "$window" "$x" 160
  sleep 0.02
done
xdotool mouseup 1
for x in $(seq 100 20 380); do
  xdotool mousemove --window "$window" "$x" 60
  sleep 0.02
done
# Off the window: the pen stops hovering, so the canvas can come to rest.
xdotool mousemove 2 2
sleep 2.5

xdotool key s
wait_for 10 saved 002 || fail "no picture saved after painting"

along=$("$probe" diff "$work/watercolor-paint-002.png" "$work/watercolor-paint-001.png" 240 160 8)
far=$("$probe" diff "$work/watercolor-paint-002.png" "$work/watercolor-paint-001.png" 460 300 8)
echo "mean difference along the drag: $along, far from it: $far"
awk -v v="$along" 'BEGIN { exit !(v > 6) }' || fail "no paint along the drag ($along)"
awk -v v="$far" 'BEGIN { exit !(v < 3) }' || fail "paint far from the drag ($far)"

# At rest the window waits for input: almost no CPU over a second.
ticks() { awk '{ print $14 + $15 }' "/proc/$paint/stat"; }
before=$(ticks)
sleep 1
after=$(ticks)
echo "CPU ticks while resting: $(( after - before ))"
[ $(( after - before )) -le 10 ] || fail "a resting canvas used $(( after - before )) CPU ticks in a second"

xdotool key q
wait_for 10 sh -c "! kill -0 $paint" || fail "paint did not quit on Q"
wait "$paint" || fail "paint exited with a failure"
paint=""
grep -q "recorded $work/session.txt" "$work/paint.log" || fail "no session recorded"
grep -q ' down ' "$work/session.txt" || fail "the recording has no touch"
grep -q ' hover-move ' "$work/session.txt" || fail "the recording has no hover"

"$host" render --quiet --no-animation --gestures "$work/session.txt" --out "$work/replay" >"$work/replay.log" 2>&1 ||
  fail "render could not replay the session: $(cat "$work/replay.log")"
[ "$("$probe" size "$work/replay/final.png")" = "480x320" ] || fail "the replay has the wrong size"
replayed=$("$probe" diff "$work/replay/final.png" "$work/watercolor-paint-001.png" 240 160 8)
awk -v v="$replayed" 'BEGIN { exit !(v > 6) }' || fail "the replay shows no paint along the drag ($replayed)"
echo "paint under Xvfb: ok"
