#!/usr/bin/env bash
# Builds what the Phone app needs (the app, the plug-in and the device tool;
# no tests), makes the sample device on first use and runs the stand-in
# Phone app with the plug-in on it, in the terminal. The build shows its
# progress and the time it has taken on one line, and its output only when it
# fails (kept in build/run-phone.log). A device root made before is used as
# it is (once a build of it that was cut short is finished or undone).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
mkdir -p build
log=build/run-phone.log

# Copies the build's output into the log and keeps one line up to date with
# the last percentage make printed ("[ 42%] ...") and the time since the start.
progress() {
  local line pending="" percent=0 shown="" text elapsed status started=$SECONDS
  while :; do
    status=0
    IFS= read -r -t 1 line || status=$?
    if ((status == 0)); then
      line=$pending$line
      pending=""
      printf '%s\n' "$line" >>"$log"
      if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
        percent=$((10#${BASH_REMATCH[1]}))
      fi
    elif ((status > 128)); then
      pending+=$line  # a second went by without a whole line
    else
      line=$pending$line
      if [ -n "$line" ]; then printf '%s\n' "$line" >>"$log"; fi
      break
    fi
    elapsed=$((SECONDS - started))
    printf -v text '%3d%% built, %d:%02d' "$percent" $((elapsed / 60)) $((elapsed % 60))
    if [ "$text" != "$shown" ]; then
      printf '\r%s' "$text"
      shown=$text
    fi
  done
  printf '\n'
}

echo "Building the Phone app, the plug-in and the sample-device tool (log: $log)..."
: >"$log"
if ! { cmake --preset default && cmake --build --preset default -j "$(nproc)" --target run-phone; } 2>&1 | progress; then
  cat "$log"
  echo "The build failed; the output is above and in $log." >&2
  exit 1
fi
root="${VELQO_ROOT:-sample-device}"
# The mobile user's home marks a device root; make-device builds one in a new
# or empty folder and says why it will not in any other. Its work folders
# mark a build of one that was cut short, which it finishes or undoes.
if [ ! -d "$root/var/mobile" ] || compgen -G "$root/.make-device-*" >/dev/null; then
  build/default/tools/make-device --root "$root" >>"$log"
fi
exec build/default/phone-app/MobilePhone --root "$root" "$@"
