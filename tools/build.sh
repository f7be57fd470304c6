#!/usr/bin/env bash
# Builds libzebconv.so, libmorvalc.so.5 and the zebconv command in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
