#!/usr/bin/env bash
# Runs the sheet pages' browser test: installs puppeteer-core (from package-lock.json) into a folder of the
# build tree, then drives the system's Chromium against a cardprint-ipp of its own.
#   run.sh WORK_DIR PROGRAM IPP_TESTS_DIR EXAMPLES_DIR [SCREENSHOT_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$1"
shift
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/sheet_pages_test.mjs" "$work/"
cd "$work"
# Installed again only when the lock file changed.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock.json
fi
exec node sheet_pages_test.mjs "$@"
