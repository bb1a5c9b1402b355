#!/bin/sh
# A user's session with the real program: it opens a model, every tab is
# looked at, "Convert to GCode" is clicked, the layer slider is moved; then,
# with the Sprinter simulator on a pty, the port is typed into the Print tab,
# the printer connected and the program printed, the progress area watched,
# the print paused for a jog and continued, and the window closed with the
# quit dialog answered "Quit". A screenshot of each step stays in SHOTDIR.
# Passes when the program ends with 0, the model was selected, the firmware's
# own log shows the print lines and the jog executed, and the heaters went off
# before the power.
# Usage: user_session.sh CORVANE MODEL SHOTDIR [SIMDIR]   (needs DISPLAY, xdotool, import)
set -eu
corvane=$1; model=$2; shots=$3; sim=${4:-}
for tool in xdotool import; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
[ -f "$model" ] || { echo "SKIPPED: no model $model"; exit 0; }
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d)
simpid=
cleanup() { [ -n "$simpid" ] && kill "$simpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"

"$corvane" "$model" > "$shots/stdout.txt" 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --class corvane | head -1)
[ -n "$win" ] || { echo "no window"; kill $pid; exit 1; }
sleep 1
shot() { import -window "$win" "$shots/$1.png"; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.4; }
fail() { echo "$1"; kill $pid 2>/dev/null; exit 1; }

# The window as built: 1382 x 856, the tab set's left edge at x 780 and its
# contents placed from there (laid out for x 710, so 70 further right).
width=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
[ "$width" = 1382 ] || fail "the window is $width pixels wide, the clicks below expect 1382"
dx=70

# The tab headers, left to right.
i=0
for tab in 739:simple 806:input-file 894:print-options 974:gcode 1064:display-options 1146:print 1185:lua; do
  i=$((i + 1))
  click $((${tab%%:*} + dx)) 15
  shot "$i-${tab#*:}"
done
# "Convert to GCode" on the GCode tab, then the result.
click $((974 + dx)) 15
click $((800 + dx)) 47
sleep 2
shot 8-converted
# The layer slider beside the view, dragged from the top (every layer) down
# to a layer near the bottom.
xdotool mousemove --window "$win" 745 76 mousedown 1 mousemove --window "$win" 745 500 mouseup 1
sleep 0.5
shot 9-one-layer

status=0
if [ -n "$sim" ] && [ -x "$sim/start-sprinter" ]; then
  link="$work/printer"
  "$sim/start-sprinter" "$link" "$work/executed.log" --speed-factor 0 > "$work/sim.pid" &
  for _ in $(seq 1 100); do [ -e "$link" ] && break; sleep 0.1; done
  [ -e "$link" ] || fail "the simulator made no port"
  simpid=$(cat "$work/sim.pid")
  # The Print tab: the port typed next to "Connect", then "Connect to printer".
  click $((1146 + dx)) 15
  click $((880 + dx)) 144
  xdotool key --window "$win" ctrl+a BackSpace
  xdotool type --window "$win" "$link"
  sleep 0.3
  click $((790 + dx)) 66
  for _ in $(seq 1 50); do grep -q "M115" "$work/executed.log" 2>/dev/null && break; sleep 0.2; done
  grep -q "M115" "$work/executed.log" || fail "the printer was not connected"
  shot 10-connected
  # "Print", then the progress area twice, a few seconds apart.
  click $((768 + dx)) 92
  sleep 4
  shot 11-printing
  sleep 4
  shot 12-printing-later
  printed=$(grep -c '^EXEC [0-9]' "$work/executed.log" || true)
  [ "$printed" -gt 20 ] || fail "only $printed print lines reached the firmware"
  # "Pause", X "+10" on the "Interactive control" tab, "Continue".
  click $((854 + dx)) 92
  sleep 1
  click $((1120 + dx)) 346
  sleep 1
  shot 13-jogged
  click $((854 + dx)) 92
  sleep 3
  shot 14-continued
  grep -q '^EXEC - G1 X10 F' "$work/executed.log" || fail "the jog did not reach the firmware"
  after=$(sed -n '/^EXEC - G1 X10 F/,$p' "$work/executed.log" | grep -c '^EXEC [0-9]' || true)
  [ "$after" -gt 0 ] || fail "the print did not go on after the jog"
  # Closing asks; "Quit" is clicked.
  xdotool windowclose "$win" || true
  dialog=$(timeout 10 xdotool search --sync --name "Quit during a print" | head -1)
  [ -n "$dialog" ] || fail "no quit dialog"
  sleep 0.5
  import -window "$dialog" "$shots/15-quit-dialog.png"
  xdotool mousemove --window "$dialog" 225 97 click 1
else
  echo "no firmware simulator in '$sim': the print steps are left out"
  # There is no window manager to ask; the window is closed from outside.
  xdotool windowclose "$win"
fi
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "still running after the window closed"; kill $pid; exit 1; fi
set +e; wait $pid; rc=$?; set -e
echo "exit code $rc"
grep -q "selected" "$shots/stdout.txt" || { echo "the model was not selected in the tree"; exit 1; }
if [ -f "$work/executed.log" ]; then
  # The firmware takes the last lines once its buffer has room: give it time.
  for _ in $(seq 1 150); do grep -q '^EXEC - M81' "$work/executed.log" && break; sleep 0.1; done
  cp "$work/executed.log" "$shots/executed.log"
  tail=$(grep '^EXEC - M1[04][40] S0\|^EXEC - M81' "$work/executed.log" | tail -3 | sed 's/^EXEC - //' | tr '\n' ' ')
  [ "$tail" = "M104 S0 M140 S0 M81 " ] || { echo "the heaters did not go off before the power: $tail"; exit 1; }
fi
exit $rc
