#!/usr/bin/env bash
# Drives `watercolor-host paint` on a virtual X display: two taps with a
# brush key pressed between them, Z, then Y. The window's picture after Z
# must be, byte for byte, what `render` paints from the session with the
# second tap struck out by hand, and after Y what it paints from the whole
# session; the brush key's line is in the recording at its frame.
#   undo_under_xvfb.sh WATERCOLOR_HOST PICTURE_PROBE
set -euo pipefail
host=$1
probe=$2

here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_test_lib.sh"
start_display
start_paint "$work" --size 480x320 --seed 11 --save-dir "$work" --record "$work/session.txt"

# tap X Y: a click at a window position, the pointer then taken off the
# window so that no hovering pen follows it.
tap() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  xdotool mousemove 2 2
}
# save NNN: S, and the picture's frame.
save() {
  xdotool key s
  wait_for 10 saved "$1" || fail "no picture $1 saved"
}

tap 140 160
wait_for_rest || fail "the first tap never dried (last second: $used CPU ticks)"
# Smaller drops from here on: three steps down from the scene's own 1.07.
xdotool key 1 1 1
wait_for 10 grep -qx 'brush: drop-size 0.9' "$work/paint.log" || fail "the drop-size key did nothing"
tap 340 160
wait_for_rest || fail "the second tap never dried"
save 001

xdotool key z
wait_for 20 grep -q '^undo: replayed ' "$work/paint.log" || fail "Z did not undo"
wait_for_rest || fail "no rest after the undo"
save 002
xdotool key y
wait_for 20 grep -q '^redo: replayed ' "$work/paint.log" || fail "Y did not redo"
wait_for_rest || fail "no rest after the redo"
save 003
grep '^undo: \|^redo: ' "$work/paint.log"
quit_paint

grep -q ' drop-size 0.8999' "$work/session.txt" || fail "the recording lacks the drop-size change"
[ "$(grep -c ' down ' "$work/session.txt")" -eq 2 ] || fail "the recording does not hold both taps after the redo"
# The second tap struck out by hand: from its down to its up.
awk '/ down /{ n++ } n == 2 && !done { if (/ up /) done = 1; next } { print }' "$work/session.txt" >"$work/first.txt"
[ "$(grep -c ' down ' "$work/first.txt")" -eq 1 ] || fail "could not strike out the second tap"

# render FILE FRAMES DIR: the session headless, cut after FRAMES frames.
render() {
  (cd "$work" && "$host" render --quiet --no-animation --gestures "$1" --frames "$2" --out "$3") \
    >"$work/render.log" 2>&1 || fail "render failed: $(cat "$work/render.log")"
}
# A table: the picture, the session render replays, what it shows.
while read -r picture session what; do
  render "$session" $(( $(saved_frame "$picture") + 1 )) "$work/replay-$picture"
  largest=$("$probe" largest "$work/replay-$picture/final.png" "$work/watercolor-paint-$picture.png")
  echo "$what: largest difference from render $largest"
  [ "$largest" -eq 0 ] || fail "$what differs from render of $session ($largest)"
done <<'TABLE'
001 session.txt both-taps
002 first.txt after-undo
003 session.txt after-redo
TABLE

# And the undo did take the second tap away, where it had painted.
there=$("$probe" diff "$work/watercolor-paint-001.png" "$work/watercolor-paint-002.png" 340 160 8)
echo "mean difference at the second tap between before and after the undo: $there"
awk -v v="$there" 'BEGIN { exit !(v > 6) }' || fail "the undo left the second tap's paint ($there)"
echo "undo under Xvfb: ok"
