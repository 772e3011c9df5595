#!/bin/sh
# Builds the fuzz target of the nested tool-argument decoders with Debian's
# clang 19 (packages clang-19 and libclang-rt-19-dev) and runs it for the
# given number of seconds (default 300), with AddressSanitizer and
# UndefinedBehaviorSanitizer. The corpus and any crash files go to $FUZZ_DIR
# (default /tmp/florn-mcp-argument-fuzz).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-mcp-argument-fuzz}
mkdir -p "$out/corpus"
# The JSON library, the parameter records' support and the argument areas,
# without the tests beside them.
sources=$(ls "$desktop"/base/json/*.cpp "$desktop"/base/json/internal/*.cpp \
  "$desktop"/mcp/params/argument_readers.cpp "$desktop"/mcp/params/shared_records.cpp \
  "$desktop"/mcp/params/schema_forms.cpp "$desktop"/mcp/params/schema_keywords.cpp \
  "$desktop"/mcp/params/schema_generator.cpp "$desktop"/mcp/lib/schema_rewrites.cpp \
  "$desktop"/mcp/session_params/*.cpp "$desktop"/mcp/nodes/*.cpp "$desktop"/mcp/assets/*.cpp \
  "$desktop"/mcp/interaction/*.cpp "$desktop"/mcp/prototype/*.cpp | grep -v '_test\.cpp$')
clang++-19 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I"$desktop" \
  "$here/argument_fuzz.cpp" \
  $sources \
  "$desktop"/base/text/float_text.cpp "$desktop"/base/text/quoted.cpp "$desktop"/base/uuid/uuid.cpp \
  -lfmt -licuuc -o "$out/argument_fuzz" \
  -Wno-unused-command-line-argument
cd "$out"
./argument_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
