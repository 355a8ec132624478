#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export LANG=C.UTF-8
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
