#!/usr/bin/env bash
# The updater's main job on the built-in demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
echo "== renovador --version"
build/release/src/app/renovador --version
