#!/bin/sh
# Builds Corvane and runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900

# The XML reader's fuzz target: built with clang and run briefly on the kept corpus.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target xml_load_fuzz -j"$(nproc)"
mkdir -p build-fuzz/corpus
build-fuzz/fuzz/xml_load_fuzz -runs=20000 build-fuzz/corpus fuzz/corpus
