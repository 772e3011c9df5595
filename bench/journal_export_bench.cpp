// The recovery journal and the export PNG: `record` of a 100 000-node
// document beside a plain loop that turns the same document into compact
// JSON and writes it with write, fsync and rename; a 4096×4096 export PNG
// beside libpng writing the same pixels (Paeth filter, level 6).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json/writer.hpp"
#include "domain/document/document.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/export_png.hpp"

#include "grouped_document.hpp"
#include "recovery_store_fixture.hpp"
#include "smoke.hpp"

namespace {

namespace fs = std::filesystem;
using namespace florn;

// The smoke pass records a smaller document and encodes a smaller image.
const std::size_t kNodes = florn::bench::size<std::size_t>(100000, 5000);

// Built at the first call and shared by both journal benchmarks, which therefore write the same
// document into the same folder. Each of them fetches it before its loop, so the set-up is not
// timed.
bench::RecoveryStoreFixture& journal_fixture() {
  static bench::RecoveryStoreFixture made("florn-journal-bench", kNodes);
  return made;
}

void BM_JournalRecord(benchmark::State& state) {
  auto& f = journal_fixture();
  for (auto _ : state) {
    auto recorded = f.store->record(f.document, std::nullopt);
    if (!recorded) {
      std::fprintf(stderr, "%s\n", recorded.error().message().c_str());
      std::abort();
    }
  }
  // Read once after the loop from the file named after the store's session. This overload of
  // `file_size` throws when the file is not there.
  state.counters["bytes"] = double(fs::file_size(f.folder / "recovery" / (f.store->session().to_string() + ".recovery.json")));
}
// Wall time is reported because waiting for the disk uses hardly any processor time. The number of
// iterations is set here instead of being searched for by the library.
BENCHMARK(BM_JournalRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(10));

// arg 1: the folder is synced after the rename too, as the journal does.
void BM_PlainJsonWriteSyncRename(benchmark::State& state) {
  auto& f = journal_fixture();
  const int folder = ::open(f.folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const fs::path target = f.folder / "plain.json";
  // The pending file lies in the target's own folder, since `rename` can only replace a file in
  // one step within a single file system.
  const fs::path pending = f.folder / ".plain.json.pending";
  for (auto _ : state) {
    // Made anew in each round, so the time covers turning the document into text as well as
    // writing it.
    const std::string text = json::to_text(*infrastructure::format::document_to_json_value(f.document));
    const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The contents are synced before the rename; in the other order a crash could leave the
    // target's name on a file whose bytes had not reached the disk. A short write counts as a
    // failure and is not continued.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
      std::abort();
    }
    ::close(fd);
    if (::rename(pending.c_str(), target.c_str()) != 0) std::abort();
    // Syncing the file does not make its new name durable; that is an entry in the folder, which
    // needs a sync of its own.
    if (state.range(0) == 1 && ::fsync(folder) != 0) std::abort();
  }
  ::close(folder);
}
BENCHMARK(BM_PlainJsonWriteSyncRename)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(10));

const std::uint32_t kEdge = florn::bench::size<std::uint32_t>(4096, 512);

// Made once and kept until the process ends, so both encoders get the same bytes. At an edge of
// 4096 this is 4096 × 4096 × 4 = 67 108 864 bytes.
const std::vector<std::uint8_t>& png_pixels() {
  static const auto* pixels = [] {
    auto* made = new std::vector<std::uint8_t>(std::size_t(kEdge) * kEdge * 4);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < made->size(); ++i) {
      // Gradients with a little noise, as rendered artwork looks.
      seed = seed * 1664525u + 1013904223u;
      // Four bytes in a row share one pixel number, so all channels follow the same gradient, and
      // the top two bits of `seed` add 0 to 3. The sum wraps at 256: at column 4095, row 4095 it
      // is 255 + 127 = 382 before the noise, stored as 126.
      const std::size_t pixel = i / 4;
      (*made)[i] = static_cast<std::uint8_t>((pixel % kEdge) / 16 + (pixel / kEdge) / 32 + (seed >> 30));
    }
    return made;
  }();
  return *pixels;
}

void BM_ExportPng(benchmark::State& state) {
  const auto& pixels = png_pixels();
  std::size_t size = 0;
  for (auto _ : state) {
    auto png = infrastructure::storage::encode_export_png(kEdge, kEdge, pixels);
    if (!png) std::abort();
    size = png->size();
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(3));

void BM_LibpngPaethLevel6(benchmark::State& state) {
  const auto& pixels = png_pixels();
  std::size_t size = 0;
  for (auto _ : state) {
    // A new buffer in each round, so its growth is part of the time.
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it has to be set before the calls
    // below that can fail.
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
          auto* buffer = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
          buffer->insert(buffer->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, kEdge, kEdge, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_RELATIVE);
    // One fixed filter keeps libpng from trying several on each row and choosing among them.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < kEdge; ++y) {
      // Rows are handed over one by one; at an edge of 4096 each starts 16 384 bytes after the
      // last.
      png_write_row(png, const_cast<png_bytep>(pixels.data() + std::size_t(y) * kEdge * 4));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Taken after `png_write_end`, which adds the closing chunk, so the count is that of a
    // finished file.
    size = out.size();
  }
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_LibpngPaethLevel6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(3));

}  // namespace

BENCHMARK_MAIN();
