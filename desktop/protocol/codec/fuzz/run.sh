#!/bin/sh
# Builds the event and reply codec fuzz target with Debian's clang 19
# (packages clang-19 and libclang-rt-19-dev) in a build folder of its own
# and runs it for the given number of seconds (default 300), with
# AddressSanitizer and UndefinedBehaviorSanitizer. The build, the corpus and
# any crash files go to $FUZZ_DIR (default /tmp/florn-reply-fuzz); JOBS
# (default 4) compile at a time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-reply-fuzz}
jobs=${JOBS:-4}
mkdir -p "$out/corpus"
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -ffp-contract=off"
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-19 \
  -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DFLORN_FUZZ=ON >/dev/null
cmake --build "$out/build" -j "$jobs" --target florn_protocol_reply_fuzz
cd "$out"
"$out"/build/desktop/protocol/florn_protocol_reply_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 corpus
