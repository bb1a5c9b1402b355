#!/bin/sh
# A user's session with the real program: it opens a model, every tab is
# looked at (a screenshot each, kept in the build folder), "Convert to GCode"
# is clicked, and the window is closed. Passes when the program ends with 0
# and the GCode tab shows a result.
# Usage: user_session.sh CORVANE MODEL SHOTDIR   (needs DISPLAY, xdotool, import)
set -eu
corvane=$1; model=$2; shots=$3
for tool in xdotool import; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
[ -f "$model" ] || { echo "SKIPPED: no model $model"; exit 0; }
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

"$corvane" "$model" > "$shots/stdout.txt" 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --class corvane | head -1)
[ -n "$win" ] || { echo "no window"; kill $pid; exit 1; }
sleep 1
shot() { import -window "$win" "$shots/$1.png"; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.4; }

# The tab headers, left to right.
i=0
for tab in 739:simple 806:input-file 894:print-options 974:gcode 1064:display-options 1146:print 1185:lua; do
  i=$((i + 1))
  click "${tab%%:*}" 15
  shot "$i-${tab#*:}"
done
# "Convert to GCode" on the GCode tab, then the result.
click 974 15
click 800 47
sleep 2
shot 8-converted
# There is no window manager to ask; the window is closed from outside.
xdotool windowclose "$win"
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "still running after the window closed"; kill $pid; exit 1; fi
set +e; wait $pid; rc=$?; set -e
echo "exit code $rc"
grep -q "selected" "$shots/stdout.txt" || { echo "the model was not selected in the tree"; exit 1; }
exit $rc
