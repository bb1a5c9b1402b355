#!/bin/sh
# The main job: builds Corvane and slices the bundled sample model head-less.
#   out/sample_plate.gcode is the result.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
mkdir -p out
./build/corvane -t -i data/sample_plate.stl -o out/sample_plate.gcode
if [ -f out/sample_plate.gcode ]; then
  lines=$(wc -l < out/sample_plate.gcode)
  layers=$(awk '/^G1 /{for(i=2;i<=NF;i++) if ($i ~ /^Z/) z[$i]=1} END {n=0; for (k in z) n++; print n}' out/sample_plate.gcode)
  echo "Wrote out/sample_plate.gcode: $lines lines, $layers layers"
fi
