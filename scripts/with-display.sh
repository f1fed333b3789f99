#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display (end-to-end tests, screenshots). The server
# does not reset when its last client leaves, as a desktop's never does: a program that
# connects during a reset (a window manager started between two tests) would fail.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
