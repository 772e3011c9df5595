#!/bin/sh
# Builds a control protocol fuzz target with Debian's clang 19 (packages
# clang-19 and libclang-rt-19-dev) in a build folder of its own and runs it
# for the given number of seconds (default 300), with AddressSanitizer and
# UndefinedBehaviorSanitizer. TARGET picks the target: line_fuzz (the line
# and envelope readers, the default), codec_fuzz (the message codecs and
# value readers) or any other wire/fuzz/*_fuzz.cpp by its name. The build,
# the corpus and any crash files go to $FUZZ_DIR (default
# /tmp/florn-<target>); JOBS (default 4) compile at a time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
seconds=${1:-300}
target=${TARGET:-line_fuzz}
out=${FUZZ_DIR:-/tmp/florn-$target}
jobs=${JOBS:-4}
mkdir -p "$out/corpus"
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -ffp-contract=off"
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-19 \
  -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DFLORN_FUZZ=ON >/dev/null
cmake --build "$out/build" -j "$jobs" --target "florn_protocol_$target"
cd "$out"
"$out/build/desktop/protocol/florn_protocol_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
