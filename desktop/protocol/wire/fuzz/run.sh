#!/bin/sh
# Builds a control protocol fuzz target with Debian's clang 19 (packages
# clang-19 and libclang-rt-19-dev) and runs it for the given number of
# seconds (default 300), with AddressSanitizer and UndefinedBehaviorSanitizer.
# TARGET picks the target: line_fuzz (the line and envelope readers, the
# default), codec_fuzz (the message codecs and value readers), edit_fuzz
# (the edit codec, alone and inside a batch) or reply_fuzz (the event and
# reply codecs and the record readers). The protocol's readers are
# compiled here, instrumented; the models, JSON forms and application rules
# they call are linked from the release build's archives (RELEASE_BUILD,
# default build/release, made with
# `cmake --build build/release --target florn_protocol`). The corpus,
# objects and any crash files go to $FUZZ_DIR (default /tmp/florn-<target>);
# JOBS (default 4) sources compile at a time, and objects newer than their
# source are kept (headers are not tracked).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
desktop=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
target=${TARGET:-line_fuzz}
out=${FUZZ_DIR:-/tmp/florn-$target}
jobs=${JOBS:-4}
release=${RELEASE_BUILD:-$desktop/../build/release}
mkdir -p "$out/corpus" "$out/obj"
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -ffp-contract=off"
for lib in infrastructure/libflorn_infrastructure application/libflorn_application domain/libflorn_domain \
  base/libflorn_base base/libflorn_blake3; do
  [ -f "$release/desktop/$lib.a" ] || {
    echo "build the release archives first: cmake --build build/release --target florn_protocol" >&2
    exit 1
  }
done
# The edit target needs only the edit codec, the value forms and the JSON
# bodies; the others every reader.
if [ "$target" = edit_fuzz ]; then
  sources="$desktop/protocol/wire/*.cpp $desktop/protocol/codec/edit*.cpp $desktop/protocol/json/*.cpp"
else
  sources="$desktop/protocol/wire/*.cpp $desktop/protocol/codec/*.cpp $desktop/protocol/json/*.cpp
    $desktop/protocol/control/envelope.cpp $desktop/protocol/capture/capture_report.cpp"
fi
# shellcheck disable=SC2086
ls $sources |
  grep -v '_test\.cpp$' |
  xargs -P "$jobs" -I{} sh -c 'o="'"$out"'/obj/$(echo "{}" | tr / _).o"; [ "$o" -nt "{}" ] ||
    clang++-19 -std=c++2b '"$flags"' -I"'"$desktop"'" -c "{}" -o "$o"'
clang++-19 -std=c++2b $flags -I"$desktop" -c "$here/$target.cpp" -o "$out/$target.o"
# An archive, so the link takes only the objects the target reaches.
rm -f "$out/readers.a"
ar rcs "$out/readers.a" "$out"/obj/*.o
clang++-19 -fsanitize=fuzzer,address,undefined "$out/$target.o" "$out/readers.a" \
  "$release"/desktop/infrastructure/libflorn_infrastructure.a "$release"/desktop/application/libflorn_application.a \
  "$release"/desktop/domain/libflorn_domain.a "$release"/desktop/base/libflorn_base.a \
  "$release"/desktop/base/libflorn_blake3.a -lfmt -lspdlog -licuuc -lcrypto -lpng -ljpeg -lwebp -lzip -lz -lharfbuzz -lharfbuzz-subset -lpugixml -ldl -lpthread -o "$out/$target"
cd "$out"
./"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 corpus
