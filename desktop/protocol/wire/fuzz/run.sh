#!/bin/sh
# Builds a control protocol fuzz target with Debian's clang 19 (packages
# clang-19 and libclang-rt-19-dev) and runs it for the given number of
# seconds (default 300), with AddressSanitizer and UndefinedBehaviorSanitizer.
# TARGET picks the target: line_fuzz (the line and envelope readers, the
# default) or codec_fuzz (the message codecs and value readers). The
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
# The readers' sources, without the tests beside them.
ls "$desktop"/protocol/wire/*.cpp "$desktop"/protocol/codec/*.cpp "$desktop"/protocol/control/envelope.cpp \
  "$desktop"/base/json/*.cpp "$desktop"/base/json/internal/*.cpp "$desktop"/base/text/*.cpp \
  "$desktop"/base/uuid/*.cpp "$desktop"/base/uuid/internal/*.cpp "$desktop"/base/random/random.cpp \
  "$desktop"/base/hash/*.cpp "$desktop"/domain/scene/ids.cpp "$desktop"/domain/scene/asset_id.cpp \
  "$desktop"/domain/scene/wire_names.cpp "$desktop"/domain/scene/export_settings.cpp \
  "$desktop"/domain/scene/interaction.cpp \
  "$desktop"/domain/paint/effect.cpp \
  "$desktop"/domain/scene/internal/scalar_text.cpp \
  "$desktop"/application/preferences/theme_choice.cpp "$desktop"/application/documents/project_root_id.cpp \
  "$desktop"/application/recovery/recovery_id.cpp "$desktop"/application/exports/export_locator.cpp \
  "$desktop"/application/exports/export_error.cpp "$desktop"/application/html/folder_path.cpp |
  grep -v '_test\.cpp$' |
  xargs -P "$jobs" -I{} sh -c 'o="'"$out"'/obj/$(echo "{}" | tr / _).o"; [ "$o" -nt "{}" ] ||
    clang++-19 -std=c++2b '"$flags"' -I"'"$desktop"'" -I"'"$blake3"'" -c "{}" -o "$o"'
for c in blake3 blake3_dispatch blake3_portable; do
  clang-19 $flags -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 \
    -c "$blake3/$c.c" -o "$out/obj/blake3_$c.o"
done
clang++-19 -std=c++2b $flags -I"$desktop" -c "$here/$target.cpp" -o "$out/$target.o"
clang++-19 -fsanitize=fuzzer,address,undefined "$out"/obj/*.o "$out/$target.o" -lfmt -licuuc -lcrypto \
  -o "$out/$target"
cd "$out"
./"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
