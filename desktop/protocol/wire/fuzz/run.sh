#!/bin/sh
# Builds a control protocol fuzz target with Debian's clang 19 (packages
# clang-19 and libclang-rt-19-dev) and runs it for the given number of
# seconds (default 300), with AddressSanitizer and UndefinedBehaviorSanitizer.
# TARGET picks the target: line_fuzz (the line and envelope readers, the
# default), codec_fuzz (the message codecs and value readers) or edit_fuzz
# (the edit codec, alone and inside a batch). The
# corpus, objects and any crash files go to $FUZZ_DIR (default
# /tmp/florn-<target>); JOBS (default 4) sources compile at a time, and
# objects newer than their source are kept (headers are not tracked).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
target=${TARGET:-line_fuzz}
out=${FUZZ_DIR:-/tmp/florn-$target}
jobs=${JOBS:-4}
mkdir -p "$out/corpus" "$out/obj"
blake3=$(ls -d /usr/share/cargo/registry/blake3-*/c | head -n 1)
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -ffp-contract=off"
# The readers' sources and what they use (the models' validity rules, the
# document JSON forms the prototype bodies read), without the tests beside
# them. Objects go into an archive, so the link takes only what a target
# reaches.
{
  find "$desktop"/protocol/wire "$desktop"/protocol/codec "$desktop"/protocol/json "$desktop"/base \
    "$desktop"/domain "$desktop"/infrastructure/format -name '*.cpp' -not -path '*/fuzz/*'
  for f in protocol/control/envelope.cpp application/preferences/theme_choice.cpp \
    application/documents/project_root_id.cpp application/recovery/recovery_id.cpp \
    application/exports/export_locator.cpp application/exports/export_error.cpp application/html/folder_path.cpp \
    application/prototype/prototype_settings.cpp; do
    echo "$desktop/$f"
  done
} |
  grep -v '_test\.cpp$' | grep -v '/testing/' |
  xargs -P "$jobs" -I{} sh -c 'o="'"$out"'/obj/$(echo "{}" | tr / _).o"; [ "$o" -nt "{}" ] ||
    clang++-19 -std=c++2b '"$flags"' -I"'"$desktop"'" -I"'"$blake3"'" -c "{}" -o "$o" 2>/dev/null ||
    echo "not compiled (no target reaches it unless the link says so): {}"'
for c in blake3 blake3_dispatch blake3_portable; do
  clang-19 $flags -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 \
    -c "$blake3/$c.c" -o "$out/obj/blake3_$c.o"
done
clang++-19 -std=c++2b $flags -I"$desktop" -c "$here/$target.cpp" -o "$out/$target.o"
rm -f "$out/readers.a"
ar rcs "$out/readers.a" "$out"/obj/*.o
clang++-19 -fsanitize=fuzzer,address,undefined "$out/$target.o" "$out/readers.a" -lfmt -lspdlog -licuuc -lcrypto \
  -lpthread -o "$out/$target"
cd "$out"
./"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
