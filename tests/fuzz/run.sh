#!/usr/bin/env bash
# Runs the fuzz targets built by the `fuzz` preset, all at once (one process each, niced), for
# SECONDS each, and prints what each did. Every target starts from its committed corpus and grows
# a working corpus in BUILD/fuzz/corpus/NAME; inputs that break a target land in
# BUILD/fuzz/findings/NAME, its log in BUILD/fuzz/NAME.log.
#   tests/fuzz/run.sh BUILD SECONDS [NAME...]
#   tests/fuzz/run.sh --merge BUILD [NAME...]   minimise the working corpora into the committed ones
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
build="${1:?build directory}"
shift
seconds=600
if [ "$merge" = 0 ]; then
  seconds="${1:?seconds}"
  shift
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for bin in "$build"/tests/fuzz/fuzz_*; do names+=("$(basename "$bin" | sed 's/^fuzz_//')"); done
fi

work="$build/fuzz"
mkdir -p "$work"
for name in "${names[@]}"; do
  bin="$build/tests/fuzz/fuzz_$name"
  [ -x "$bin" ] || { echo "no fuzz target $bin (build the fuzz preset first)" >&2; exit 2; }
  dict=()
  [ "$name" != server_frames ] && dict=(-dict="$here/json.dict") # every other target reads JSON
  mkdir -p "$work/corpus/$name" "$work/findings/$name"
  if [ "$merge" = 1 ]; then
    # Edges only (no hit counts) and short inputs keep the committed corpora small; the hand-made
    # seeds (any name that is not a libFuzzer hash) stay whole.
    fresh="$(mktemp -d)"
    seeds="$(mktemp -d)"
    find "$here/corpus/$name" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$seeds"/ \;
    "$bin" -merge=1 -use_counters=0 -max_len=1024 "$fresh" "$here/corpus/$name" "$work/corpus/$name" \
      > "$work/$name.merge.log" 2>&1
    rm -rf "$here/corpus/$name"
    mkdir -p "$here/corpus/$name"
    cp "$fresh"/* "$here/corpus/$name"/
    cp "$seeds"/* "$here/corpus/$name"/
    rm -rf "$fresh" "$seeds"
    # Inputs that reach a known fault of the relay (ServerFuzz.h) do not belong in a corpus
    # that `make test` replays.
    if [[ "$name" == server_* ]]; then
      for f in "$here/corpus/$name"/*; do
        if "$bin" "$f" 2>&1 | grep -q "inputs that reached the relay's known fault"; then rm "$f"; fi
      done
    fi
    echo "$name: $(ls "$here/corpus/$name" | wc -l) inputs, $(du -sb "$here/corpus/$name" | cut -f1) bytes"
    continue
  fi
  nice -n 15 "$bin" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 "${dict[@]}" -artifact_prefix="$work/findings/$name/" \
    "$work/corpus/$name" "$here/corpus/$name" > "$work/$name.log" 2>&1 &
done
[ "$merge" = 1 ] && exit 0
wait || true

status=0
for name in "${names[@]}"; do
  log="$work/$name.log"
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)"
  found="$(ls "$work/findings/$name" | wc -l)"
  echo "$name: ${runs:-?} executions in ${seconds} s, corpus $(ls "$work/corpus/$name" | wc -l), findings $found"
  if [ "$found" != 0 ]; then
    status=1
    ls "$work/findings/$name" | sed 's/^/  /'
  fi
done
exit $status
