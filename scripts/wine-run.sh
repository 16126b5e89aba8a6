#!/usr/bin/env bash
# Runs one Windows program under wine, headless, in a wine prefix of the Windows build's own.
#   scripts/wine-run.sh [--prefix DIR] PROGRAM.exe ARGS...   (default prefix: build/windows/wine)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$repo/build/windows/wine"
if [[ "${1:-}" == "--prefix" ]]; then
  prefix="$2"
  shift 2
fi
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No browser or .NET engine is wanted, and no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
if [[ ! -x "$wine" ]]; then
  wine="$(command -v wine64 || command -v wine)"
fi
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  # Several programs may start at once on a fresh prefix: one of them makes it.
  (
    flock 9
    [[ -f "$WINEPREFIX/system.reg" ]] || "$wine" wineboot --init >/dev/null 2>&1 || true
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
