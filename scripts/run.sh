#!/usr/bin/env bash
# Sets up, builds and starts the program on the sample installation in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/bin/QuelvoHelmquad ]; then
  echo "The program itself is not built yet; the libraries and tests are (scripts/test.sh)." >&2
  exit 1
fi
exec build/bin/QuelvoHelmquad "$@"
