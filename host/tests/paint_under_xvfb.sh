#!/usr/bin/env bash
# Drives `watercolor-host paint` on a virtual X display with a synthetic
# mouse and keyboard: saves the canvas before and after a drag, checks that
# the second picture shows paint along the drag and the background far from
# it, that a resting canvas uses no CPU, and that `render` with the recorded
# session alone paints the window's last picture exactly.
#   paint_under_xvfb.sh WATERCOLOR_HOST PICTURE_PROBE NOISE_PICTURE
set -euo pipefail
host=$1
probe=$2
noise=$3

here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_test_lib.sh"
start_display
# The noise picture is named relative to its own folder; the recording must
# name it so that a replay from anywhere finds it.
start_paint "$(dirname "$noise")" --size 480x320 --seed 3 --noise "$(basename "$noise")" \
  --save-dir "$work" --record "$work/session.txt"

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
sleep 1

xdotool key s
wait_for 10 saved 002 || fail "no picture saved after painting"

along=$("$probe" diff "$work/watercolor-paint-002.png" "$work/watercolor-paint-001.png" 240 160 8)
far=$("$probe" diff "$work/watercolor-paint-002.png" "$work/watercolor-paint-001.png" 460 300 8)
echo "mean difference along the drag: $along, far from it: $far"
awk -v v="$along" 'BEGIN { exit !(v > 6) }' || fail "no paint along the drag ($along)"
awk -v v="$far" 'BEGIN { exit !(v < 3) }' || fail "paint far from the drag ($far)"

# Once the paint has dried the window waits for input: almost no CPU over
# a second. A slow machine may take a while to get there.
wait_for_rest || fail "the canvas never came to rest (last second: $used CPU ticks)"
echo "CPU ticks in a second at rest: $used"

# A new window size re-initialises the scene at that size.
xdotool windowsize "$window" 400 300
sleep 0.5
xdotool mousemove --window "$window" 200 150 click 1
sleep 0.3
xdotool key s
wait_for 10 saved 003 || fail "no picture saved after resizing"
[ "$("$probe" size "$work/watercolor-paint-003.png")" = "400x300" ] ||
  fail "the canvas did not take the new window size"
xdotool key b
sleep 0.1
xdotool key f
sleep 0.1
xdotool key r
sleep 0.1
# Paint once more, let it dry, and save what the window shows at the end.
xdotool mousemove --window "$window" 120 100 click 1
sleep 0.1
xdotool mousemove --window "$window" 300 200 click 1
xdotool mousemove 2 2
wait_for_rest || fail "the canvas never came to rest at the end (last second: $used CPU ticks)"
xdotool key s
wait_for 10 saved 004 || fail "no picture saved at the end"

quit_paint
grep -q "recorded $work/session.txt" "$work/paint.log" || fail "no session recorded"
grep -q ' down ' "$work/session.txt" || fail "the recording has no touch"
grep -q ' hover-move ' "$work/session.txt" || fail "the recording has no hover"
for event in ' reinit 400x300' ' refresh-background' ' fade-out' ' reset'; do
  grep -q "$event\$" "$work/session.txt" || fail "the recording lacks '$event'"
done
for header in 'size 480x320' 'seed 3' 'fit cover' "noise $(realpath "$noise")"; do
  grep -qx "$header" "$work/session.txt" || fail "the recording lacks the header line '$header'"
done

# The recording alone, without a flag, paints what the window showed last.
(cd "$work" && "$host" render --quiet --no-animation --gestures session.txt --out replay) >"$work/replay.log" 2>&1 ||
  fail "render could not replay the session: $(cat "$work/replay.log")"
[ "$("$probe" size "$work/replay/final.png")" = "400x300" ] || fail "the replay ends at the wrong size"
largest=$("$probe" largest "$work/replay/final.png" "$work/watercolor-paint-004.png")
echo "largest difference of the replay from the window's last picture: $largest"
[ "$largest" -eq 0 ] || fail "the replay differs from what the window showed ($largest)"
# Cut at the frame of the second picture, mid-session, it paints that one.
frames=$(( $(saved_frame 002) + 1 ))
(cd "$work" && "$host" render --quiet --no-animation --frames "$frames" --gestures session.txt --out replay2) \
  >"$work/replay.log" 2>&1 || fail "render could not replay: $(cat "$work/replay.log")"
largest=$("$probe" largest "$work/replay2/final.png" "$work/watercolor-paint-002.png")
echo "largest difference of the replay from the window at frame $frames: $largest"
[ "$largest" -eq 0 ] || fail "the replay differs from what the window showed at frame $frames ($largest)"
echo "paint under Xvfb: ok"
