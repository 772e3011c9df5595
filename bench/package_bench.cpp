// Document packages on disk with a document of filled rectangles, as many
// as fit 95 % of the 64 MiB package limit up to 100 000 (the count and size
// are printed): the zip
// container's commit beside `zip -6 -X -q` over the same files, reading
// every entry back beside `unzip -p` to /dev/null, and the document store's
// save and open end to end, folder and zip form.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/zip_container.hpp"
#include "smoke.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using florn::application::documents::PackageLocator;
using florn::application::documents::ProjectRootId;
using florn::domain::Document;
using florn::domain::Frame;
using florn::domain::Group;
using florn::domain::Node;
using florn::domain::NodeData;
using florn::domain::NodeId;
using florn::domain::Paint;
using florn::domain::Scene;
using florn::domain::SceneCamera;
using namespace florn::infrastructure::storage;

// The target count; fewer when 100 000 would not fit the package limit.
constexpr std::size_t kWantedRectangles = 100000;
// Rectangles under one group. A full page of 25 000 rectangles therefore gets 25 groups.
constexpr std::size_t kPerGroup = 1000;

// Splits the rectangles evenly over four pages, so a remainder of the division by 4 is dropped.
// Counts that are multiples of 1000, which the fixture rounds down to, lose none: 4000 gives 1000
// per page, all in one group. A refused node aborts, because a document with gaps would make the
// sizes and speeds below meaningless.
Document make_document(std::size_t rectangles) {
  Document document = Document::untitled();
  for (std::size_t s = 0; s < 4; ++s) {
    Scene scene = Scene::new_with_root("Page " + std::to_string(s + 1), SceneCamera{SceneCamera::Orthographic{}});
    // Set at i == 0, before the first insert reads it, and replaced each time a group is full.
    NodeId group;
    for (std::size_t i = 0; i < rectangles / 4; ++i) {
      if (i % kPerGroup == 0) {
        Node holder;
        holder.id = NodeId::fresh();
        holder.name = "Group";
        holder.data = NodeData{Group{}};
        // Kept before the node is moved away on the next line.
        group = holder.id;
        if (!scene.push_root(std::move(holder))) std::abort();
      }
      Node rectangle;
      rectangle.id = NodeId::fresh();
      rectangle.name = "Rectangle " + std::to_string(i);
      // A grid of 300 columns at a step of 12, which leaves gaps of 2 between the 10-wide frames:
      // rectangle 301 lands at (12, 12).
      rectangle.transform.translation = florn::base::Vec3{float(i % 300) * 12.0F, float(i / 300) * 12.0F, 0.0F};
      Frame frame = Frame::with_size(10.0F, 10.0F);
      // Red repeats every 7 rectangles and blue every 11, so a colour comes back only after 77.
      frame.fill = Paint::one(florn::domain::Rgba{float(i % 7) / 7.0F, 0.25F, float(i % 11) / 11.0F, 1.0F});
      rectangle.data = NodeData{frame};
      if (!scene.insert(group, std::move(rectangle), UINT64_MAX)) std::abort();
    }
    document.add_scene(std::move(scene));
  }
  return document;
}

// The files and folder that all benchmarks here share. Each benchmark writes under its own file
// names, and `reference.zip` is only read after the constructor, so their order does not matter.
// `folder` comes first among the members and is thus destroyed last, after the descriptor on it is
// closed.
struct Fixture {
  florn::bench::TempFolder folder{"florn-package-bench"};
  int fd = -1;
  std::size_t rectangles = kWantedRectangles;
  Document document = Document::untitled();
  std::vector<PackageFile> files;
  std::uint64_t bytes = 0;

  Fixture() {
    // The zip container opens its archives by name relative to this descriptor, and the synced
    // command-line run uses it to sync the folder.
    fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Sized from a sample so the package stays within 95 % of the limit.
    const auto size_of = [](const Document& d) {
      std::uint64_t total = 0;
      // Held by name: a range over `*package_files_of(d)` would outlive the
      // result it points into.
      const auto sample = package_files_of(d);
      for (const auto& file : *sample) total += file.bytes.size();
      return total;
    };
    // The pages and groups of the sample are spread over its 4000 rectangles, so their cost is
    // part of the figure. The count below is cut to whole thousands: at 1000 bytes each, 95 % of
    // 64 MiB holds 63 753 rectangles, which becomes 63 000.
    const double per_rectangle = double(size_of(make_document(4000))) / 4000.0;
    // The smoke pass saves and opens a small package of the same shape.
    rectangles = std::min<std::size_t>(florn::bench::size<std::size_t>(kWantedRectangles, 2000),
                                       std::size_t(0.95 * double(kDocumentReadBudget) / per_rectangle) / 1000 * 1000);
    document = make_document(rectangles);
    files = *package_files_of(document);
    for (const auto& file : files) bytes += file.bytes.size();
    std::fprintf(stderr, "document: %zu rectangles (%.0f bytes each), %zu files, %llu bytes (limit %llu)\n", rectangles, per_rectangle, files.size(),
                 static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(kDocumentReadBudget));
    // The estimate can fall short, since a larger document has longer names and coordinates
    // ("Rectangle 24999" against "Rectangle 999"), so the real total is checked too.
    if (bytes > kDocumentReadBudget) std::abort();
    // The same files, loose, for the command-line archivers.
    for (const auto& file : files) {
      // Names may contain folders, which the stream would not create. The unnamed stream closes at
      // the end of its statement, so each file is complete before `zip` runs.
      fs::create_directories((folder / "loose" / file.name).parent_path());
      std::ofstream(folder / "loose" / file.name, std::ios::binary) << file.bytes;
    }
    // The archive lies beside `loose`, not in it, so `zip` does not meet its own output. Both
    // reading benchmarks use this one file.
    if (std::system(("cd '" + (folder / "loose").string() + "' && zip -6 -X -q -r ../reference.zip .").c_str()) != 0) {
      std::abort();
    }
  }
  ~Fixture() { ::close(fd); }
};

// Built on the first call. Each benchmark calls it before its loop, so the cost stays out of the
// timings.
Fixture& fixture() {
  static Fixture made;
  return made;
}

// Times a whole new archive per iteration: open, one write per file, commit. The old archive is
// removed while the clock is paused, so each round starts without one.
void BM_ZipContainerCommit(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(f.folder / "ours.zip");
    state.ResumeTiming();
    auto zip = ZipContainer::open(f.fd, "ours.zip", true);
    if (!zip) std::abort();
    for (const auto& file : f.files) {
      if (!zip->write(file.name, file.bytes)) std::abort();
    }
    if (!std::move(*zip).commit()) std::abort();
  }
  // Counts the bytes before compression, as the other zip and unzip benchmarks do, so their rates
  // compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_ZipContainerCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));

// arg 1: followed by the full sync of the archive and its folder that our
// commit makes before it publishes.
void BM_ZipCommandLine(benchmark::State& state) {
  Fixture& f = fixture();
  const bool synced = state.range(0) == 1;
  const std::string command =
      "cd '" + (f.folder / "loose").string() + "' && zip -6 -X -q -r ../theirs.zip document.json scenes";
  for (auto _ : state) {
    state.PauseTiming();
    // `zip` updates an archive that already exists, so a leftover would change the work being
    // timed.
    fs::remove(f.folder / "theirs.zip");
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) std::abort();
    if (!synced) continue;
    // fsync acts on the file, not on this descriptor's own writes, so a read-only one will do.
    // Syncing the folder as well makes the new name durable, not just the contents.
    const int archive = ::open((f.folder / "theirs.zip").c_str(), O_RDONLY | O_CLOEXEC);
    if (archive < 0 || ::fsync(archive) != 0 || ::fsync(f.fd) != 0) std::abort();
    ::close(archive);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
// Wall time, because the work happens in a child process whose CPU time is not counted for this
// one.
BENCHMARK(BM_ZipCommandLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));

void BM_ZipContainerReadAll(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto zip = ZipContainer::open(f.fd, "reference.zip");
    if (!zip) std::abort();
    std::uint64_t total = 0;
    for (const auto& name : zip->list("")) {
      auto bytes = zip->read(name);
      if (!bytes) std::abort();
      total += bytes->size();
    }
    // A missing or short entry would look like extra speed, so the total must match exactly.
    if (total != f.bytes) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_ZipContainerReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));

void BM_UnzipCommandLine(benchmark::State& state) {
  Fixture& f = fixture();
  // `-p` sends only the contents to standard output, so nothing is written to disk here either.
  const std::string command = "unzip -p '" + (f.folder / "reference.zip").string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_UnzipCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(5));

// arg 0: folder package, 1: zip package.
void BM_DocumentStoreSave(benchmark::State& state) {
  Fixture& f = fixture();
  auto store = *ScopedPackageStore::open({f.folder.path()});
  const bool zip = state.range(0) == 1;
  const std::string name = zip ? "saved-zip.florn" : "saved.florn";
  // The save call takes no format, so an empty archive is committed under the name first and the
  // store finds a zip there.
  if (zip) {
    fs::remove(f.folder / name);
    if (!std::move(*ZipContainer::open(f.fd, name, true)).commit()) std::abort();
  }
  const PackageLocator locator{*ProjectRootId::from_value(1), name};
  // From the second iteration on, each save goes over the package left by the one before.
  for (auto _ : state) {
    auto saved = store->save(locator, f.document, nullptr);
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error().message().c_str());
      std::abort();
    }
  }
}
BENCHMARK(BM_DocumentStoreSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(3));

// The package is saved once before the loop, so only opening is timed.
void BM_DocumentStoreOpen(benchmark::State& state) {
  Fixture& f = fixture();
  auto store = *ScopedPackageStore::open({f.folder.path()});
  const bool zip = state.range(0) == 1;
  const std::string name = zip ? "opened-zip.florn" : "opened.florn";
  // Unlike `remove`, this also clears a folder package with files in it.
  fs::remove_all(f.folder / name);
  if (zip && !std::move(*ZipContainer::open(f.fd, name, true)).commit()) std::abort();
  const PackageLocator locator{*ProjectRootId::from_value(1), name};
  if (!store->save(locator, f.document, nullptr)) std::abort();
  for (auto _ : state) {
    auto opened = store->open(locator);
    if (!opened) std::abort();
    benchmark::DoNotOptimize(opened->document.scenes().size());
  }
}
BENCHMARK(BM_DocumentStoreOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(florn::bench::iterations(3));

}  // namespace

BENCHMARK_MAIN();
