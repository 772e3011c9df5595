#!/bin/sh
# Builds the control line fuzz target with Debian's clang 19 (packages
# clang-19 and libclang-rt-19-dev) and runs it for the given number of
# seconds (default 300), with AddressSanitizer and UndefinedBehaviorSanitizer.
# The corpus and any crash files go to $FUZZ_DIR (default
# /tmp/florn-line-fuzz).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-line-fuzz}
mkdir -p "$out/corpus"
# The readers' sources, without the tests beside them.
sources=$(ls "$desktop"/protocol/wire/*.cpp "$desktop"/protocol/codec/*.cpp "$desktop"/protocol/control/envelope.cpp \
  "$desktop"/base/json/*.cpp "$desktop"/base/json/internal/*.cpp "$desktop"/base/text/*.cpp \
  "$desktop"/base/uuid/*.cpp "$desktop"/base/uuid/internal/*.cpp "$desktop"/base/random/random.cpp \
  "$desktop"/base/hash/*.cpp "$desktop"/domain/scene/ids.cpp "$desktop"/domain/scene/asset_id.cpp \
  "$desktop"/domain/scene/wire_names.cpp | grep -v '_test\.cpp$')
blake3=$(ls -d /usr/share/cargo/registry/blake3-*/c | head -n 1)
clang++-19 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I"$desktop" -I"$blake3" \
  "$here/line_fuzz.cpp" $sources \
  -x c "$blake3/blake3.c" "$blake3/blake3_dispatch.c" "$blake3/blake3_portable.c" -x none \
  -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 \
  -lfmt -licuuc -lcrypto -o "$out/line_fuzz" \
  -Wno-unused-command-line-argument
cd "$out"
./line_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
