#!/bin/sh
# Builds the JSON fuzz target with Debian's clang 19 (packages clang-19 and
# libclang-rt-19-dev) and runs it for the given number of seconds (default
# 300), with AddressSanitizer and UndefinedBehaviorSanitizer. The corpus and
# any crash files go to $FUZZ_DIR (default /tmp/florn-json-fuzz).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-json-fuzz}
mkdir -p "$out/corpus"
# The library's sources, without the tests beside them.
sources=$(ls "$desktop"/base/json/*.cpp "$desktop"/base/json/internal/*.cpp | grep -v '_test\.cpp$')
clang++-19 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I"$desktop" \
  "$here/text_reader_fuzz.cpp" \
  $sources \
  "$desktop"/base/text/float_text.cpp "$desktop"/base/text/quoted.cpp "$desktop"/base/uuid/uuid.cpp \
  -lfmt -licuuc -o "$out/json_fuzz" \
  -Wno-unused-command-line-argument
cd "$out"
./json_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
