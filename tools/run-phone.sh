#!/usr/bin/env bash
# Builds everything, makes the sample device on first use and runs the
# stand-in Phone app with the plug-in on it, in the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
root="${VELQO_ROOT:-sample-device}"
if [ ! -d "$root" ]; then
  build/default/tools/make-device --root "$root"
fi
if [ -x build/default/phone-app/MobilePhone ]; then
  exec build/default/phone-app/MobilePhone --root "$root" "$@"
fi
echo "Sample device ready in $root; the Phone app is not part of this build yet."
