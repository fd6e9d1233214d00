#!/usr/bin/env bash
# CI never passes without the corpus of third-party test files: with the
# corpus folder gone, .ci/run stops at once and the configure that CI asks for
# stops too, each naming the folder it looked for; a developer's configure
# without it only warns.
#   corpus_required_test.sh <source folder> <scratch folder>
set -euo pipefail
source=$(realpath "$1")
scratch=$2
missing="$scratch/no-corpus-here"
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAILED: $*" >&2; exit 1; }

# .ci/run, before it builds anything.
status=0
output=$(PELRITH_CORPUS_DIR="$missing" timeout 60 "$source/.ci/run" 2>&1) || status=$?
((status != 0)) || fail ".ci/run passed without the corpus: $output"
((status != 124)) || fail ".ci/run did not stop at once without the corpus"
grep -qF "$missing" <<<"$output" || fail ".ci/run did not name the missing folder: $output"

# The configure CI asks for, and a developer's.
configure() { # <require> <build folder>
  cmake -S "$source" -B "$2" -G Ninja -DPELRITH_REQUIRE_CORPUS="$1" -DPELRITH_CORPUS_DIR="$missing" 2>&1
}
status=0
output=$(configure ON "$scratch/required") || status=$?
((status != 0)) || fail "the configure with PELRITH_REQUIRE_CORPUS passed without the corpus"
# CMake folds a message's lines at blanks: read it as one line.
grep -qF "Corpus not found at '$missing'" <<<"$(tr -s ' \n' '  ' <<<"$output")" ||
  fail "the configure did not name the folder: $output"

status=0
output=$(configure OFF "$scratch/developer") || status=$?
((status == 0)) || fail "a developer's configure without the corpus failed: $output"
grep -qF "the corpus tests are skipped" <<<"$(tr -s ' \n' '  ' <<<"$output")" || fail "no visible warning: $output"
rm -rf "$scratch"
echo "corpus required: ok"
