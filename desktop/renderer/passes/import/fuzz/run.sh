#!/bin/sh
# Builds the glTF import fuzz target with Debian's clang 19 (packages clang-19
# and libclang-rt-19-dev) and runs it for the given number of seconds
# (default 300) with AddressSanitizer and UndefinedBehaviorSanitizer. The
# corpus and any crash files go to $FUZZ_DIR (default /tmp/florn-glb-fuzz).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-glb-fuzz}
mkdir -p "$out/corpus"
sources="$desktop/renderer/passes/import/glb.cpp $desktop/renderer/passes/import/import_error.cpp
  $desktop/renderer/passes/import/internal/tinygltf_reader.cpp $desktop/renderer/passes/mesh/mesh_geometry.cpp
  $desktop/application/assets/asset_error.cpp $desktop/domain/scene/asset_id.cpp
  $(ls "$desktop"/base/json/*.cpp "$desktop"/base/json/internal/*.cpp | grep -v '_test\.cpp$')
  $desktop/base/text/float_text.cpp $desktop/base/text/quoted.cpp $desktop/base/uuid/uuid.cpp
  $desktop/base/hash/blake3.cpp $desktop/base/hash/siphash.cpp $desktop/base/random/random.cpp"
b3=$(ls -d /usr/share/cargo/registry/blake3-*/c | sort -V | tail -n 1)
# The portable BLAKE3 kernel only: asset ids are formatted, rarely hashed here.
for f in blake3 blake3_dispatch blake3_portable; do
  clang-19 -O1 -c -DBLAKE3_NO_SSE2 -DBLAKE3_NO_SSE41 -DBLAKE3_NO_AVX2 -DBLAKE3_NO_AVX512 \
    "$b3/$f.c" -o "$out/$f.o"
done
clang++-19 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I"$desktop" -isystem "$b3" \
  "$here/glb_fuzz.cpp" $sources \
  "$out"/blake3.o "$out"/blake3_dispatch.o "$out"/blake3_portable.o \
  -lfmt -licuuc -lssl -lcrypto -o "$out/glb_fuzz" \
  -Wno-unused-command-line-argument
cd "$out"
./glb_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 corpus
