#!/bin/sh
# Head-less conversion of every model in ../shared/models: wall time and peak
# memory per model, and, where the Debian peer slicers are installed, the same
# work done by them with matching settings, with our time as a ratio of the
# fastest peer's. All runs of one model happen back to back in this run.
#
#   bench/compare_peers.sh [CORVANE_BINARY] [RUNS]
#
# Needs GNU time (package "time") at /usr/bin/time, or where CORVANE_TIME names it.
# Peers: apt-get install prusa-slicer slic3r cura-engine cura
set -eu
timer=${CORVANE_TIME:-/usr/bin/time}
if ! "$timer" -f '%e %M' true > /dev/null 2>&1; then
  echo "compare_peers.sh: no GNU time at $timer to measure with; install the package \"time\"" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
corvane=$(cd "$(dirname "${1:-$here/../build/corvane}")" && pwd)/$(basename "${1:-corvane}")
runs=${2:-3}
models=$here/../../shared/models
[ -d "$models" ] || { echo "no $models; nothing to measure"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/peers/prusa.ini" "$work/prusa.ini"
# Slic3r 1.3 knows fewer keys than PrusaSlicer; it centres the print itself.
grep -v -E '^(printer_technology|max_layer_height|min_layer_height|gcode_label_objects|remaining_times|perimeter_generator|gap_fill_enabled|ensure_vertical_shell_thickness|top_solid_min_thickness|bottom_solid_min_thickness|infill_anchor|infill_anchor_max|support_material_auto|max_print_height|overhangs) ' \
  "$here/peers/prusa.ini" > "$work/slic3r.ini"
printf 'fill_gaps = 0\nprint_center = 100,100\n' >> "$work/slic3r.ini"
cura_def=$(dpkg -L cura 2>/dev/null | grep '/fdmprinter\.def\.json$' | head -1 || true)

# median wall seconds and peak KiB of RUNS runs of a command ("-" when it fails)
measure() {
  : > "$work/times"
  i=0
  while [ $i -lt "$runs" ]; do
    if "$timer" -f '%e %M' -o "$work/one" "$@" > /dev/null 2>&1; then
      cat "$work/one" >> "$work/times"
    else
      echo "- -"; return
    fi
    i=$((i + 1))
  done
  sort -n "$work/times" | awk '{t[NR]=$1; if ($2>m) m=$2} END {printf "%s %d\n", t[int((NR+1)/2)], m}'
}

# CuraEngine as a script of its own, so that the timer can run it.
cat > "$work/cura.sh" <<CURA
#!/bin/sh
  CuraEngine slice -j "$cura_def" \
    -s machine_width=200 -s machine_depth=200 -s machine_height=200 -s machine_center_is_zero=false -s center_object=true \
    -s machine_nozzle_size=0.5 -s material_diameter=3 -s layer_height=0.4 -s layer_height_0=0.4 -s infill_sparse_thickness=0.4 \
    -s line_width=0.7 -s wall_line_width=0.7 -s wall_line_width_0=0.7 -s wall_line_width_x=0.7 -s infill_line_width=0.7 \
    -s skin_line_width=0.7 -s skirt_brim_line_width=0.7 -s initial_layer_line_width_factor=100 \
    -s wall_line_count=1 -s wall_thickness=0.7 -s top_layers=0 -s bottom_layers=0 -s initial_bottom_layers=0 \
    -s top_thickness=0 -s bottom_thickness=0 -s top_bottom_thickness=0 \
    -s infill_pattern=lines -s infill_sparse_density=35 -s infill_line_distance=2 -s 'infill_angles=[45,135]' \
    -s infill_overlap=0 -s infill_overlap_mm=0 -s infill_wipe_dist=0 -s fill_perimeter_gaps=nowhere -s fill_outline_gaps=false \
    -s adhesion_type=none -s skirt_line_count=0 -s brim_line_count=0 -s support_enable=false \
    -s retraction_enable=false -s retraction_combing=off -s travel_avoid_other_parts=false -s cool_fan_enabled=false \
    -e0 -s machine_nozzle_size=0.5 -s material_diameter=3 \
    -l "\$1" -o "$work/cura.gcode"
CURA
chmod +x "$work/cura.sh"

printf '%-26s %9s %9s %9s %9s %9s %8s\n' model corvane_s peak_MiB prusa_s slic3r_s cura_s ratio
for model in "$models"/*.stl; do
  name=$(basename "$model")
  set -- $(cd "$work" && measure "$corvane" -t -i "$model" -o "$work/corvane.gcode")
  ours=$1; peak=$2
  prusa=-; slic3r=-; cura_t=-
  if command -v prusa-slicer > /dev/null; then
    set -- $(cd "$work" && measure prusa-slicer --loglevel 0 --export-gcode --load "$work/prusa.ini" -o "$work/prusa.gcode" "$model"); prusa=$1
  fi
  if command -v slic3r > /dev/null; then
    set -- $(cd "$work" && measure slic3r --no-gui --load "$work/slic3r.ini" -o "$work/slic3r.gcode" "$model"); slic3r=$1
  fi
  if command -v CuraEngine > /dev/null && [ -n "$cura_def" ]; then
    set -- $(cd "$work" && measure "$work/cura.sh" "$model"); cura_t=$1
  fi
  fastest=$(printf '%s\n%s\n%s\n' "$prusa" "$slic3r" "$cura_t" | grep -v '^-$' | sort -n | head -1 || true)
  ratio=-
  if [ -n "$fastest" ] && [ "$ours" != "-" ]; then ratio=$(awk -v a="$ours" -v b="$fastest" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'); fi
  peak_mib=-
  [ "$peak" != "-" ] && peak_mib=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
  printf '%-26s %9s %9s %9s %9s %9s %8s\n' "$name" "$ours" "$peak_mib" "$prusa" "$slic3r" "$cura_t" "$ratio"
done
