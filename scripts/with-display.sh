#!/bin/sh
# Runs a program that needs an X display: on the one there is, or on a
# private Xvfb when there is none (llvmpipe gives it OpenGL).
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
