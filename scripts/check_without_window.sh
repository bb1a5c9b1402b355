#!/bin/sh
# Builds and tests the core and the head-less program with the window off, on
# this machine with the toolkit's, OpenGL's, X11's and Lua's headers,
# libraries and package files hidden: a private mount namespace covers them,
# so only this script's processes see them gone.
#
#   scripts/check_without_window.sh [BUILD_DIR]   (default build-nowin, in the repository; needs root)
#
# Exit code: that of the build or of ctest.
set -eu
if [ "${CORVANE_HIDDEN:-}" != 1 ]; then
    exec env CORVANE_HIDDEN=1 unshare --mount --propagation private "$0" "$@"
fi
cd "$(dirname "$0")/.."
build=${1:-build-nowin}

lib=/usr/lib/x86_64-linux-gnu
empty=$(mktemp -d)
for folder in /usr/include/FL /usr/include/Fl /usr/include/GL /usr/include/lua5.1 /usr/include/X11 /usr/lib/fltk; do
    [ -d "$folder" ] && mount -t tmpfs none "$folder"
done
: > "$empty/nothing"
for file in "$lib"/libfltk* "$lib"/libGL* "$lib"/libOpenGL* "$lib"/liblua* "$lib"/libX11* \
            "$lib"/pkgconfig/gl.pc "$lib"/pkgconfig/opengl.pc "$lib"/pkgconfig/lua5.1*.pc; do
    [ -e "$file" ] && mount --bind "$empty/nothing" "$file"
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCORVANE_WINDOW=OFF
cmake --build "$build" -j6
ctest --test-dir "$build" -j6 --output-on-failure
