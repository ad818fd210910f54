#!/usr/bin/env bash
# Builds what the Phone app needs (the app, the plug-in and the device tool;
# no tests), makes the sample device on first use and runs the stand-in
# Phone app with the plug-in on it, in the terminal. One line of progress;
# the build's output only when it fails (kept in build/run-phone.log).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
mkdir -p build
log=build/run-phone.log
echo "Building the Phone app, the plug-in and the sample-device tool (log: $log)..."
if ! { cmake --preset default &&
       cmake --build --preset default -j "$(nproc)" --target MobilePhone VelqoDialerLib make-device; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; the output is above and in $log." >&2
  exit 1
fi
root="${VELQO_ROOT:-sample-device}"
if [ ! -d "$root" ]; then
  build/default/tools/make-device --root "$root" >>"$log" 2>&1
fi
exec build/default/phone-app/MobilePhone --root "$root" "$@"
