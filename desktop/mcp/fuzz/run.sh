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
flags="-std=c++2b -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I$desktop -Wno-unused-command-line-argument -Wno-deprecated-declarations"
# One object per source, $FUZZ_JOBS at a time (default 3); kept between runs
# and rebuilt when the source is newer.
mkdir -p "$out/objects"
for source in "$here/argument_fuzz.cpp" $sources \
  "$desktop"/base/text/float_text.cpp "$desktop"/base/text/quoted.cpp "$desktop"/base/uuid/uuid.cpp; do
  echo "$source"
done | xargs -P "${FUZZ_JOBS:-3}" -I{} sh -c '
  object="$0/objects/$(echo "$1" | tr / _).o"
  [ "$object" -nt "$1" ] || clang++-19 $2 -c "$1" -o "$object"' "$out" {} "$flags"
# The prototype tools' schema map, embedded as the build embeds it.
cmake -DINPUT="$desktop/mcp/prototype/prototype_schemas.json" -DCPP="$out/tool_schema_text.cpp" \
  -DHEADER=mcp/prototype/tool_schema.hpp -DNAMESPACE=florn::mcp::prototype -DFUNCTION=tool_schema_text \
  -P "$desktop/../cmake/EmbedText.cmake"
clang++-19 $flags -c "$out/tool_schema_text.cpp" -o "$out/objects/tool_schema_text.o"
clang++-19 -fsanitize=fuzzer,address,undefined "$out"/objects/*.o -lfmt -licuuc -o "$out/argument_fuzz"
cd "$out"
./argument_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
