#!/bin/sh
# Slices every shared model and the sample plate with each shell algorithm and
# with the raft on, and reports every output that differs from a reference.
#
#   compare_outputs.sh CORVANE REFERENCE [OUTDIR]
#
# REFERENCE is either a second corvane binary (its outputs are made the same
# way first) or a folder holding <model>.<variant>.gcode/.err/.rc from an
# earlier run. OUTDIR (default: a temporary folder) keeps the new outputs.
# Exit code 0 when everything is byte-identical, 1 when anything differs.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 CORVANE REFERENCE [OUTDIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
models=${CORVANE_MODELS:-$root/../shared/models}
corvane=$(realpath "$1")
reference=$2
out=${3:-$(mktemp -d)}
mkdir -p "$out"
out=$(realpath "$out")

# Runs one binary over every model and variant into a folder. The run happens
# inside that folder, so no settings file of the caller's working folder is read.
slice_all() {
  binary=$1
  dir=$2
  mkdir -p "$dir/s"
  printf '<?xml version="1.0"?>\n<CONFIG><ProcessController ShrinkFast="1" ShrinkNice="0" ShrinkMerrow="0"/></CONFIG>\n' > "$dir/s/fast.xml"
  printf '<?xml version="1.0"?>\n<CONFIG><ProcessController ShrinkFast="0" ShrinkNice="1" ShrinkMerrow="0"/></CONFIG>\n' > "$dir/s/nice.xml"
  printf '<?xml version="1.0"?>\n<CONFIG><ProcessController ShrinkFast="0" ShrinkNice="0" ShrinkMerrow="1"/></CONFIG>\n' > "$dir/s/merrow.xml"
  printf '<?xml version="1.0"?>\n<CONFIG><ProcessController RaftEnable="1"/></CONFIG>\n' > "$dir/s/raft.xml"
  for model in "$models"/*.stl "$root/data/sample_plate.stl"; do
    [ -f "$model" ] || continue
    name=$(basename "$model" .stl)
    for variant in fast nice merrow raft; do
      rc=0
      (cd "$dir" && "$binary" -t -s "s/$variant.xml" -i "$model" -o "$dir/$name.$variant.gcode" \
        >/dev/null 2>"$dir/$name.$variant.err") || rc=$?
      echo "$rc" > "$dir/$name.$variant.rc"
    done
  done
}

if [ -f "$reference" ] && [ -x "$reference" ]; then
  refdir=$out/reference
  slice_all "$(realpath "$reference")" "$refdir"
else
  refdir=$(realpath "$reference")
fi
slice_all "$corvane" "$out/new"

compared=0
differ=0
for ref in "$refdir"/*.gcode "$refdir"/*.err "$refdir"/*.rc; do
  [ -f "$ref" ] || continue
  file=$(basename "$ref")
  compared=$((compared + 1))
  if [ ! -f "$out/new/$file" ]; then
    echo "missing: $file"
    differ=$((differ + 1))
  elif ! cmp -s "$ref" "$out/new/$file"; then
    echo "differs: $file"
    differ=$((differ + 1))
  fi
done
for new in "$out/new"/*.gcode; do
  [ -f "$new" ] || continue
  [ -f "$refdir/$(basename "$new")" ] || { echo "not in the reference: $(basename "$new")"; differ=$((differ + 1)); }
done
echo "$compared files compared, $differ differ (new outputs in $out/new)"
[ "$differ" -eq 0 ]
