#!/usr/bin/env bash
# Runs the libFuzzer harnesses of a KESTREL_FUZZ build one after the other at
# the lowest priority, each from its committed seeds to a given number of
# executions, then minimises what it found into BUILD/fuzz-min/NAME.
#   tests/fuzz/run_fuzzers.sh BUILD [NAME...]
# RUNS (default 10000000) and JPEG_RUNS (default 2000000) set the counts;
# SECONDS_EACH, when set, also stops each fuzzer after that many seconds.
# Logs go to BUILD/fuzz-logs/NAME.log; copy a minimised folder over
# tests/fuzz/corpus/NAME to keep it.
set -euo pipefail
build=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(peer_packet peer_record texture_ini project mesh_option tga bmp png jpeg)
fi

max_len() {
    case "$1" in
        peer_packet) echo 64 ;;
        texture_ini) echo 1200 ;;
        peer_record) echo 17000 ;;
        project) echo 8192 ;;
        *) echo 4096 ;;
    esac
}

mkdir -p "$build/fuzz-logs" "$build/fuzz-work" "$build/fuzz-min"
for name in "${names[@]}"; do
    runs=${RUNS:-10000000}
    [ "$name" = jpeg ] && runs=${JPEG_RUNS:-2000000}
    work="$build/fuzz-work/$name"
    min="$build/fuzz-min/$name"
    mkdir -p "$work" "$build/fuzz-artifacts/$name/"
    rm -rf "$min" && mkdir -p "$min"
    log="$build/fuzz-logs/$name.log"
    start=$(date +%s)
    nice -n 19 "$build/bin/fuzz_$name" -runs="$runs" -max_len="$(max_len "$name")" \
        -timeout=10 -malloc_limit_mb=1024 -print_final_stats=1 -max_total_time="${SECONDS_EACH:-0}" \
        -artifact_prefix="$build/fuzz-artifacts/$name/" \
        "$work" "$here/corpus/$name" >"$log" 2>&1 || echo "fuzz_$name stopped with a finding, see $log"
    echo "fuzz_$name: $(($(date +%s) - start)) s" >>"$log"
    nice -n 19 "$build/bin/fuzz_$name" -merge=1 -max_len="$(max_len "$name")" -timeout=10 \
        "$min" "$here/corpus/$name" "$work" >>"$log" 2>&1
    echo "fuzz_$name: $(ls "$min" | wc -l) files in the minimised corpus" >>"$log"
done
