#!/usr/bin/env bash
# Runs one of the tests in the browser: Debian's Chromium, driven by
# puppeteer-core. The packages come from the npm registry as the lock file
# names them, checked against its hashes (npm ci), into the build folder, so
# the source tree holds none; they are made again when the lock changes.
#
#   tests/browser/run.sh BUILD_DIR TEST.js [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
test=$2
shift 2
modules="$build/browser-tests"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" 2>/dev/null || [ ! -d "$modules/node_modules" ]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$here/package.json" "$here/package-lock.json" "$modules/"
  # puppeteer-core downloads no browser; the test names the system's.
  (cd "$modules" && npm ci --silent --no-audit --no-fund) >&2
fi
NODE_PATH="$modules/node_modules" exec node "$here/$test" "$@"
