#!/bin/sh
# Builds the SVG import fuzz target with Debian's clang 19 (packages clang-19
# and libclang-rt-19-dev) and runs it for the given number of seconds
# (default 300), with AddressSanitizer and UndefinedBehaviorSanitizer. The
# corpus and any crash files go to $FUZZ_DIR (default /tmp/florn-svg-fuzz).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
out=${FUZZ_DIR:-/tmp/florn-svg-fuzz}
mkdir -p "$out/corpus"
# Seed the corpus with small documents of every kind the importer reads.
printf '<svg viewBox="0 0 24 24" width="48"><g transform="rotate(30) scale(1 2)" fill="#f00"><rect rx="3" width="10" height="5"/><path d="M0 0 a5 5 0 1 1 10 0 s1 2 3 4 t5 6z"/></g></svg>' > "$out/corpus/seed1.svg"
printf '<?xml version="1.0"?><!DOCTYPE svg><svg><defs><linearGradient><stop/></linearGradient></defs><polygon points="0,0 1,1 2,0" stroke="hsl(10,50%%,50%%)"/><circle r="1" opacity=".5"/></svg>' > "$out/corpus/seed2.svg"
sources=$(ls "$desktop"/application/svg/*.cpp "$desktop"/application/svg/internal/*.cpp "$desktop"/base/svg/*.cpp \
  "$desktop"/base/svg/internal/*.cpp | grep -v '_test\.cpp$' | grep -v placement.cpp)
clang++-19 -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -ffp-contract=off -I"$desktop" \
  "$here/import_svg_fuzz.cpp" $sources \
  "$desktop"/application/nodes/new_named_node.cpp \
  "$desktop"/base/text/float_text.cpp "$desktop"/base/uuid/uuid.cpp "$desktop"/base/uuid/uuid_generator.cpp \
  "$desktop"/base/uuid/internal/v7_sequence.cpp "$desktop"/base/random/random.cpp \
  "$desktop"/domain/scene/ids.cpp "$desktop"/domain/scene/wire_names.cpp "$desktop"/domain/paint/stroke.cpp \
  "$desktop"/domain/paint/paint.cpp "$desktop"/domain/paint/gradient.cpp "$desktop"/domain/geometry/segment.cpp \
  -lfmt -lpugixml -lcrypto -o "$out/svg_fuzz" \
  -Wno-unused-command-line-argument
cd "$out"
./svg_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 corpus
