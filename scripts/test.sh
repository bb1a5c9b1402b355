#!/bin/sh
# Builds Corvane and runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
# Real firmware for the printer tests (label "firmware"): Sprinter in simavr and
# Teacup's own simulator, built from ../shared/firmware-sim into build/firmware-sim.
# Without ../shared those tests skip with a message.
SIM=../shared/firmware-sim
if [ -d "$SIM" ]; then
  if [ "$(id -u)" -eq 0 ]; then "$SIM/install-deps.sh"
  elif command -v sudo >/dev/null 2>&1; then sudo "$SIM/install-deps.sh"
  fi
  "$SIM/build.sh" build/firmware-sim
fi
# One virtual X server serves every test that draws with OpenGL (llvmpipe);
# the head-less tests unset DISPLAY for themselves and never need it.
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_ASAN=ON -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900

# The fuzz targets (XML, STL, GCode, project and settings readers, the command
# line, the printer's reply parser, scripts in the sandbox and the resume
# journal read beside its program), built with
# clang on a fully instrumented tree and run briefly on their kept corpora.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j"$(nproc)"
for pair in xml_load:xml stl_read:stl gcode_read:gcode project_load:project command_line:command_line \
            printer_reply:printer_reply lua_script:lua_script settings_load:settings resume_input:resume_input; do
  target=${pair%%:*}_fuzz corpus=${pair#*:}
  mkdir -p "build-fuzz/corpus/$corpus"
  "build-fuzz/fuzz/$target" -runs=20000 -max_total_time=60 -max_len=4096 "build-fuzz/corpus/$corpus" "fuzz/corpus/$corpus"
done

# The printer protocol's tests again, under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TSAN=ON -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-tsan --target printer_tests -j"$(nproc)"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/printer/printer_tests
