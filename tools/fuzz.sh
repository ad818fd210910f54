#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and fuzzes them:
#     tools/fuzz.sh [TARGET] [SECONDS]
# one target, or every target when none is named (or "all"), each for SECONDS
# (60 unless given). VELQO_FUZZ_JOBS targets run at once (1 unless set);
# VELQO_FUZZ_FLAGS adds libFuzzer flags (for example "-fork=1
# -ignore_crashes=1" to go on past a known crash).
#
# Each target starts from its seeds in fuzz/corpus/<target>/, which it only
# reads; what it adds goes to build/fuzz/work/<target>/corpus/. Inputs that
# find a fault (crash-*, leak-*, oom-*, timeout-*) land in
# build/fuzz/work/<target>/findings/, and the run's log beside them. A finding
# is kept for CI by copying it into fuzz/crashes/<target>/ (see README).
# Exits with 1 when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
# The fuzzer's runtime comes with clang's runtime libraries.
bash tools/install-deps.sh clang-14 libclang-rt-14-dev

target="${1:-all}"
seconds="${2:-60}"
jobs="${VELQO_FUZZ_JOBS:-1}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "tools/fuzz.sh: SECONDS must be a whole number above 0" >&2
  exit 2
fi

mkdir -p build
log=build/fuzz-build.log
echo "Building the fuzz targets (log: $log)..."
if ! { cmake --preset fuzz &&
       cmake --build --preset fuzz -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; the output is above and in $log." >&2
  exit 1
fi

all=()
for folder in fuzz/corpus/*/; do
  all+=("$(basename "$folder")")
done
if [ "$target" = all ]; then
  targets=("${all[@]}")
elif [ -x "build/fuzz/fuzz/fuzz-$target" ]; then
  targets=("$target")
else
  echo "tools/fuzz.sh: no target \"$target\"; the targets: ${all[*]}" >&2
  exit 2
fi

# The longest input tried: room for deep nesting and expanding archives
# where the reader takes files that large.
max_len() {
  case "$1" in
    more-apps|social-json) echo 262144 ;;
    property-list|keyed-archive|image|artwork-zip|package) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

# The targets write their inputs into device roots of their own; in memory
# the disk's flushes cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

fuzz_one() {
  local name="$1"
  local work="build/fuzz/work/$name"
  mkdir -p "$work/corpus" "$work/findings"
  touch "$work/started"
  ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}" \
    "build/fuzz/fuzz/fuzz-$name" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
      -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$work/findings/" ${VELQO_FUZZ_FLAGS:-} "$work/corpus" "fuzz/corpus/$name" \
      >"$work/fuzz.log" 2>&1 || true
  local done findings
  done=$(grep -E "^#[0-9]+(:|[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED))" "$work/fuzz.log" | tail -1 | cut -c1-120 || true)
  findings=$(find "$work/findings" -type f -newer "$work/started" | wc -l)
  printf '%-16s %s  findings: %s  (log: %s)\n' "$name" "${done:-no run}" "$findings" "$work/fuzz.log"
}

echo "Fuzzing ${targets[*]} for $seconds s each, $jobs at a time..."
running=0
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
for name in "${targets[@]}"; do
  if [ -n "$(find "build/fuzz/work/$name/findings" -type f -newer "build/fuzz/work/$name/started")" ]; then
    echo "Findings of $name: build/fuzz/work/$name/findings/"
    status=1
  fi
done
exit $status
