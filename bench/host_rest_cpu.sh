#!/usr/bin/env bash
# CPU use of the window host under Xvfb: five seconds of painting (a drag
# that circles the canvas), then, once the last drop has dried, five seconds
# of rest. Reads utime + stime of the host from /proc/<pid>/stat and prints
# a markdown section.
#   bench/host_rest_cpu.sh PATH/TO/watercolor-host
set -euo pipefail

host=$1
display=":${BENCH_DISPLAY:-97}"
width=540
height=960
log=$(mktemp)
xvfb_pid=""
host_pid=""

cleanup() {
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then kill "$host_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT

section() {
  echo "### Window host at rest"
  echo
  echo "$@"
  echo
}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    section "Not measured: \`$tool\` is not installed (scripts/install-deps.sh installs it)."
    exit 0
  fi
done
if [ ! -x "$host" ]; then
  section "Not measured: the window host was not built."
  exit 0
fi

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

"$host" paint --size "${width}x${height}" >"$log" 2>&1 &
host_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "watercolor-host paint" 2>/dev/null | head -n 1 || true)
if [ -z "$window" ] || ! kill -0 "$host_pid" 2>/dev/null; then
  section "Not measured: the host's window did not appear. Host output: $(tr '\n' ' ' <"$log" | cut -c1-300)"
  exit 0
fi
# Start-up and the first frames are over before anything is counted.
sleep 2

ticks=$(getconf CLK_TCK)
# utime + stime in clock ticks; the fields after the command name.
cpu_ticks() { sed 's/^.*) //' "/proc/$host_pid/stat" | awk '{print $12 + $13}'; }
now() { date +%s.%N; }

# Painting: the button held down, the pointer circling the middle.
xdotool mousemove --window "$window" $((width / 2 + 150)) $((height / 2)) mousedown 1
paint_start_cpu=$(cpu_ticks)
paint_start=$(now)
step=0
while awk -v s="$paint_start" -v n="$(now)" 'BEGIN { exit !(n - s < 5.0) }'; do
  read -r x y < <(awk -v k="$step" -v w="$width" -v h="$height" \
    'BEGIN { a = k * 0.12; printf "%d %d\n", w / 2 + 150 * cos(a), h / 2 + 150 * sin(a) }')
  xdotool mousemove --window "$window" "$x" "$y"
  step=$((step + 1))
  sleep 0.016
done
paint_end_cpu=$(cpu_ticks)
paint_end=$(now)
xdotool mouseup 1

# The last drops dry within about 100 frames; the pointer stays still over
# the canvas, so no event comes in from here on.
sleep 4
rest_start_cpu=$(cpu_ticks)
rest_start=$(now)
sleep 5
rest_end_cpu=$(cpu_ticks)
rest_end=$(now)

if ! kill -0 "$host_pid" 2>/dev/null; then
  section "Not measured: the host exited during the measurement. Host output: $(tr '\n' ' ' <"$log" | cut -c1-300)"
  exit 0
fi
xdotool key --window "$window" q >/dev/null 2>&1 || true
for _ in $(seq 30); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done

awk -v t="$ticks" -v pc0="$paint_start_cpu" -v pc1="$paint_end_cpu" -v pt0="$paint_start" -v pt1="$paint_end" \
  -v rc0="$rest_start_cpu" -v rc1="$rest_end_cpu" -v rt0="$rest_start" -v rt1="$rest_end" -v moves="$step" \
  -v w="$width" -v h="$height" 'BEGIN {
  pcpu = (pc1 - pc0) / t; pwall = pt1 - pt0
  rcpu = (rc1 - rc0) / t; rwall = rt1 - rt0
  print "### Window host at rest\n"
  printf "`watercolor-host paint` at %d × %d under Xvfb (llvmpipe), CPU time of the host process\n", w, h
  print "(utime + stime from `/proc/<pid>/stat`, clock ticks of " (1000 / t) " ms). Reference: the same host"
  printf "while a drag circles the canvas (%d pointer moves). Rest begins 4 s after the button is\n", moves
  print "released, once the last drop has dried; the pointer stays still over the canvas.\n"
  print "| phase | wall time (s) | CPU time (s) | share of one core | ratio to painting | goal (rest near 0) |"
  print "|---|---:|---:|---:|---:|---|"
  printf "| painting | %.2f | %.2f | %.1f %% | 1.00× | |\n", pwall, pcpu, 100 * pcpu / pwall
  ratio = pcpu > 0 ? rcpu / pcpu : 0
  printf "| rest | %.2f | %.2f | %.1f %% | %.3f× | %s |\n\n", rwall, rcpu, 100 * rcpu / rwall, ratio, \
    (rcpu / rwall <= 0.01 ? "met" : "**missed**")
}'
