#!/usr/bin/env bash
# The whole test suite. The sanitize tree (clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer) builds the tests of its labels and the libFuzzer
# targets from one set of objects: it runs the tests labelled library,
# platform, controls and sane, and a short run of every fuzz target. The
# default tree builds everything and runs every test except the screen tests,
# which then run on the same default tree under a virtual X server
# (scripts/screen-tests.sh). Each phase prints its wall time, the CPU seconds
# (user + system) of everything it ran and its job count, with the totals so
# far.
# Knobs: PELRITH_JOBS (parallel jobs, default: all cores), PELRITH_FUZZ_SECONDS
# (seconds per fuzz target, default 5), PELRITH_CORPUS_DIR (the third-party
# test files, default ../shared/corpus), PELRITH_REQUIRE_CORPUS=1 (CI: stop at
# once when that folder is missing, rather than skip its tests).
set -euo pipefail
cd "$(dirname "$0")/.."

corpus=${PELRITH_CORPUS_DIR:-$(realpath -m ../shared/corpus)}
require_corpus=OFF
if [[ ! -d "$corpus" ]]; then
  if [[ "${PELRITH_REQUIRE_CORPUS:-0}" != 0 ]]; then
    echo "test: the corpus of third-party test files is missing: no folder '$corpus'" \
      "(PELRITH_REQUIRE_CORPUS is set; PELRITH_CORPUS_DIR names the folder)" >&2
    exit 1
  fi
  echo "test: WARNING: no corpus at '$corpus': the corpus tests are skipped" >&2
fi
[[ "${PELRITH_REQUIRE_CORPUS:-0}" != 0 ]] && require_corpus=ON

# The leak checker of clang-14's runtime takes a dynamic thread-local block
# of glibc's for a block of an old layout when its address happens to lie 16
# bytes past a page, reads a range from before it and ends the program in its
# tracer at exit ("Tracer caught signal 11"), whether or not anything leaked.
# Without that tracking the blocks are still found through glibc's own
# pointers to them. The sanitize test preset sets the same.
export LSAN_OPTIONS=intercept_tls_get_addr=0

jobs=${PELRITH_JOBS:-$(nproc)}
fuzz_seconds=${PELRITH_FUZZ_SECONDS:-5}
started=$SECONDS

cpu_report=$(mktemp)
trap 'rm -f "$cpu_report"' EXIT

# cpu_so_far: sets cpu to the CPU seconds (user + system) of every process
# this shell has waited for, their children included. bash's `times` reports
# on the shell it runs in, so this is never called inside $(...).
cpu_so_far() {
  times >"$cpu_report"
  cpu=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } }
             END { printf "%.0f", s }' "$cpu_report")
}

# phase <name> <command...>: runs the command and prints its wall time, the
# CPU seconds of everything it ran and the job count.
phase() {
  local name=$1 phase_started=$SECONDS cpu_before
  shift
  cpu_so_far
  cpu_before=$cpu
  "$@"
  cpu_so_far
  echo "phase $name: $((SECONDS - phase_started)) s wall, $((cpu - cpu_before)) CPU s, $jobs jobs" \
    "(so far $((SECONDS - started)) s wall, $cpu CPU s)"
}

configure() {
  cmake --preset "$1" -DPELRITH_CORPUS_DIR="$corpus" -DPELRITH_REQUIRE_CORPUS=$require_corpus >/dev/null
}

# fuzz_one <binary>: a short libFuzzer run from the target's saved corpus and
# its regression inputs; on failure the log's tail is printed.
fuzz_one() {
  local binary=$1 fuzzer seeds=()
  fuzzer=$(basename "$binary")
  mkdir -p "build/sanitize/corpus/$fuzzer"
  [[ -d "fuzz/regressions/$fuzzer" ]] && seeds=("fuzz/regressions/$fuzzer")
  if "$binary" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
      -artifact_prefix="build/sanitize/$fuzzer-" "build/sanitize/corpus/$fuzzer" "${seeds[@]}" \
      >"build/sanitize/$fuzzer.log" 2>&1; then
    echo "fuzz: $fuzzer ran ${fuzz_seconds}s clean"
  else
    tail -n 40 "build/sanitize/$fuzzer.log"
    echo "fuzz: $fuzzer failed"
    return 1
  fi
}

# Every target runs single-threaded, so as many run at once as there are jobs.
smoke_fuzz() {
  export -f fuzz_one
  export fuzz_seconds
  grep -v '^$' build/sanitize/fuzzers.txt | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
}

# The sanitize tree builds only what its test preset runs: the test programs
# of its labels (named after their test, or shared by several tests and then
# listed in test_programs.txt; add_dependencies brings what a test loads at
# run time) and the fuzz targets, whose replays are tests too. A test without
# a target makes the whole tree build instead.
sanitize_build() {
  local names targets=() name test program
  local -A programs=()
  while read -r test program; do
    [[ -n "$test" ]] && programs[$test]=$program
  done <build/sanitize/test_programs.txt
  names=$(ctest --preset sanitize -N | sed -n 's/^ *Test *#[0-9]*: //p')
  for name in $names; do
    if [[ -n "${programs[$name]:-}" ]]; then
      targets+=("${programs[$name]}")
    elif ninja -C build/sanitize -t query "$name" >/dev/null 2>&1; then
      targets+=("$name")
    elif ninja -C build/sanitize -t query "${name%_replay}" >/dev/null 2>&1; then
      targets+=("${name%_replay}")
    else
      echo "sanitize build: no target for test $name; building everything"
      targets=()
      break
    fi
  done
  if ((${#targets[@]})); then
    # Every fuzz target, for the smoke run below.
    while read -r name; do [[ -n "$name" ]] && targets+=("$(basename "$name")"); done <build/sanitize/fuzzers.txt
  fi
  # clang's allocations come from glibc's malloc, which is asked to back them
  # with huge pages where the kernel leaves that to the program (THP
  # "madvise"): a compile then takes about a seventh of the page faults and
  # about 15 % less CPU time.
  GLIBC_TUNABLES=glibc.malloc.hugetlb=1 \
    cmake --build --preset sanitize -j "$jobs" ${targets[@]:+--target "${targets[@]}"}
}

# GCC maps most of its memory itself, in blocks of 2 MiB, past malloc: the
# default tree's compiles also get scripts/huge_pages_preload.c, which marks
# such blocks for huge pages (a quarter less CPU time for the whole tree, and
# a quarter of the page faults, measured side by side on two cores each).
default_build() {
  local preload=build/huge_pages_preload.so
  mkdir -p build
  cc -O2 -shared -fPIC -o "$preload" scripts/huge_pages_preload.c -ldl
  GLIBC_TUNABLES=glibc.malloc.hugetlb=1 LD_PRELOAD="$PWD/$preload" \
    cmake --build --preset default -j "$jobs"
}

phase setup scripts/setup.sh

phase "sanitize configure" configure sanitize
phase "sanitize build" sanitize_build
phase "sanitize tests" ctest --preset sanitize -j "$jobs"
phase "fuzz smoke" smoke_fuzz

phase "default configure" configure default
phase "default build" default_build
phase "default tests" ctest --preset default -j "$jobs"
# One at a time: they share the screen.
jobs=1 phase "screen tests" scripts/screen-tests.sh
[[ -d "$corpus" ]] || echo "test: WARNING: no corpus at '$corpus': the corpus tests were skipped" >&2
