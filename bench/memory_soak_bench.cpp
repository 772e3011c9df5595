// Resident memory of the real `Florn` over a long run, read from outside
// (`/proc/<pid>/status`, VmRSS) on the live-editor fixture (its own Xvfb on
// lavapipe, approved root and control port). Two soaks, each sized by its
// arguments so the smallest is a quick smoke pass:
//
// - drawn frames: a document of the given number of frames open, the
//   pointer moved over the canvas (the X server's own pointer, so the
//   window draws what a person's hover draws), nodes moved by a client and
//   the canvas panned, mixed, until the window counted the given number of
//   presented frames;
// - control requests: renames, moves, fills, undo and redo steps and the
//   "project" and "capabilities" reads, in turn, over a client's connection
//   to a document of the given number of frames.
//
// Each soak first runs a tenth of its length unmeasured (caches fill, the
// driver compiles what it draws with, the history fills), then reads the editor's resident
// memory after every step; the counters give the mean of the first and of
// the last quarter of the readings in MiB and their ratio, which stays near
// 1 when nothing is kept per frame or per request.
//
// Beside them, memory at rest: the editor's resident memory on its welcome
// screen and once a page of the given number of frames is open and the
// window has stopped drawing, and what the open added over the package's
// size on disk (at most 25 times it). Last, a page whose frame has a very
// long name (or holds a very long text): how long the window keeps a
// client waiting once the open has answered, what the page holds resident
// and how long its save takes.
//
// And memory given back once the work is done, against a fresh editor's
// figure (within 10 % of it): a PNG or PDF export of a designer's page, a
// small page opened after a large one, and an hour of a person's use of a
// designer's page (edits, pans and an export every 10 minutes; six minutes
// of it unless FLORN_BENCH_HOUR=1 asks for the hour).

#include <sys/types.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "bench_placement.hpp"
#include "smoke.hpp"

// Last: Xlib's macros (None, Bool) would break the headers above; its
// `Status` would hide the window's status record below.
#include <X11/Xlib.h>
#undef Status

namespace {

using namespace florn;
using Clock = std::chrono::steady_clock;

// Mean of the first and the last quarter of `readings` (KiB) in MiB.
void report_quarters(benchmark::State& state, const std::vector<std::uint64_t>& readings) {
  if (readings.size() < 4) {
    state.SkipWithError("too few readings");
    return;
  }
  const std::size_t quarter = readings.size() / 4;
  const auto mean_mib = [&](std::size_t from) {
    const double sum = std::accumulate(readings.begin() + from, readings.begin() + from + quarter, 0.0);
    return sum / double(quarter) / 1024.0;
  };
  const double first = mean_mib(0);
  const double last = mean_mib(readings.size() - quarter);
  state.counters["rss_first_quarter_mib"] = first;
  state.counters["rss_last_quarter_mib"] = last;
  state.counters["ratio"] = last / first;
}

bool refused(const protocol::Reply& reply) { return std::holds_alternative<protocol::Reply::Refused>(reply.value); }

// What a run's page holds: grey frames in rows, or a designer's page of
// cards (text, shadows, blurs, stars and photographs).
enum class Page : std::uint8_t { Frames, Design };

// One run of the editor with a page of `nodes` nodes open, ended (and its
// folders removed) when the benchmark that made it is done.
class SoakRun : public app::testing::LiveEditor {
 public:
  void TestBody() override {}

  // With `next` nodes, a second page of that many is saved beside the
  // first, for `open_next`.
  explicit SoakRun(std::int64_t nodes, Page page = Page::Frames, std::int64_t next = 0) {
    failure_ = start(nodes, page, next);
  }
  // A page of one frame whose name is `name_bytes` bytes of words, holding
  // a text of `text_bytes` bytes (none for 0); the editor waits on its
  // welcome screen until the benchmark opens the page (`page()`).
  struct LongText {
    std::size_t name_bytes = 0;
    std::size_t text_bytes = 0;
  };
  explicit SoakRun(LongText page) { failure_ = start(0, Page::Frames, 0, page); }
  ~SoakRun() override {
    control_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
    if (editor_ != nullptr) editor_->kill(SIGKILL);
    editor_.reset();
    TearDown();
    server_.reset();
  }

  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] std::uint64_t resident() const { return app::testing::resident_kib(editor_->pid()); }
  // The resident memory (KiB) on the welcome screen, read once it had held
  // still before the page was opened.
  [[nodiscard]] std::uint64_t welcome_resident() const { return welcome_kib_; }
  // The bytes of the page's package on disk.
  [[nodiscard]] std::uint64_t package_bytes() const { return package_bytes_; }
  [[nodiscard]] app::testing::Control& control() { return *control_; }
  // The page's package, relative to the approved root.
  [[nodiscard]] const std::string& page() const { return relative_; }
  // Whether the editor's log holds `text` within the fixture's patience.
  [[nodiscard]] bool logged(const std::string& text) const { return editor_->wait_for_log(text); }
  [[nodiscard]] const std::vector<domain::NodeId>& ids() const { return ids_; }
  [[nodiscard]] const protocol::Status& view() const { return view_; }
  [[nodiscard]] const domain::SceneId& scene() const { return scene_; }
  // The nodes right under the page's root, bottom first (a designer's
  // page's cards).
  [[nodiscard]] const std::vector<domain::NodeId>& top_level() const { return top_level_; }
  // Where each of them sits in the page as saved (its translation).
  [[nodiscard]] const std::vector<std::array<float, 2>>& places() const { return places_; }
  // Opens the second page over the control port, as the first was; whether
  // the window then showed it.
  [[nodiscard]] bool open_next() {
    view_ = open_package(*control_, *editor_, next_relative_);
    return view_.frames != 0;
  }
  [[nodiscard]] std::string editor_state() const {
    const std::string out = editor_->output();
    return out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  }

  // The X server's pointer moved to (x, y) physical pixels of the window.
  void warp(int x, int y) const {
    XWarpPointer(display_, 0, static_cast<::Window>(window_), 0, 0, 0, 0, x, y);
    XFlush(display_);
  }

  // The presented frames the window counted so far.
  [[nodiscard]] std::uint64_t frames() { return status_of(*control_).frames; }

  // The resident memory (KiB) once its readings a quarter of a second apart
  // have held within 1 % for two seconds: the editor at rest.
  std::uint64_t resident_at_rest() const {
    const auto give_up = Clock::now() + std::chrono::seconds(120);
    std::uint64_t before = resident();
    auto since = Clock::now();
    while (Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const std::uint64_t kib = resident();
      if (kib > before + before / 100 || before > kib + kib / 100) {
        before = kib;
        since = Clock::now();
      } else if (Clock::now() - since >= std::chrono::seconds(2)) {
        return kib;
      }
    }
    throw std::runtime_error("the editor never came to rest");
  }

 private:
  std::string start(std::int64_t nodes, Page page, std::int64_t next,
                    std::optional<LongText> long_text = std::nullopt) {
    place(bench::bench_placement());
    SetUp();
    if (server_ == nullptr) return "no Xvfb";
    relative_ = long_text ? std::string("long-text.florn") : fmt::format("soak-{}.florn", nodes);
    const std::string& relative = relative_;
    const auto save = [&](const std::string& at, std::int64_t count) {
      return page == Page::Frames ? save_page_package(at, static_cast<std::size_t>(count))
                                  : save_design_page_package(at, static_cast<std::size_t>(count));
    };
    const domain::Document document =
        long_text ? save_long_text_package(relative, long_text->name_bytes, long_text->text_bytes)
                  : save(relative, nodes);
    package_bytes_ = bytes_under(root() / relative);
    const domain::Scene& first = document.scenes().front();
    scene_ = first.id();
    for (const auto& [id, node] : first.nodes()) {
      if (id != first.root()) ids_.push_back(id);
    }
    top_level_ = first.node(first.root())->children;
    for (const domain::NodeId& id : top_level_) {
      const auto& at = first.node(id)->transform.translation;
      places_.push_back({at.x, at.y});
    }
    if (next > 0) {
      next_relative_ = fmt::format("next-{}.florn", next);
      (void)save(next_relative_, next);
    }
    editor_ = launch("soak");
    if (!wait_for_token() || !editor_->wait_for_log("control surface open")) {
      return "the editor published no token: " + editor_->output();
    }
    control_ = std::make_unique<app::testing::Control>(port(), token());
    try {
      welcome_kib_ = resident_at_rest();
    } catch (const std::exception& failure) {
      return failure.what();
    }
    if (long_text) return {};
    view_ = open_package(*control_, *editor_, relative);
    if (view_.frames == 0) return "the editor did not open the page: " + editor_state();
    window_ = editor_->window();
    display_ = XOpenDisplay(server_->display().c_str());
    if (window_ == 0 || display_ == nullptr) return "no editor window to point at";
    return {};
  }

  // A package is a folder or one zip file.
  static std::uint64_t bytes_under(const std::filesystem::path& path) {
    if (std::filesystem::is_regular_file(path)) return std::filesystem::file_size(path);
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
      if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
  }

  std::string failure_;
  std::string relative_;
  std::uint64_t welcome_kib_ = 0;
  std::uint64_t package_bytes_ = 0;
  std::unique_ptr<app::testing::EditorProcess> editor_;
  std::unique_ptr<app::testing::Control> control_;
  std::vector<domain::NodeId> ids_;
  domain::SceneId scene_;
  std::vector<domain::NodeId> top_level_;
  std::vector<std::array<float, 2>> places_;
  std::string next_relative_;
  protocol::Status view_;
  std::uint64_t window_ = 0;
  Display* display_ = nullptr;
};

// --- drawn frames

// One step of the frame soak: a pointer move over the canvas, a client's
// move of a node, or a pan by a wheel step under control; then the frames
// the window counted. Throws on a refusal.
std::uint64_t frame_step(SoakRun& run, std::size_t n) {
  const protocol::Status& view = run.view();
  const float width = view.viewport[0];
  const float height = view.viewport[1];
  switch (n % 3) {
    case 0: {
      // Across the middle of the canvas, between the panels.
      const float x = width * (0.3F + 0.4F * static_cast<float>((n / 3) % 50) / 50.0F);
      const float y = height * (0.3F + 0.4F * static_cast<float>((n / 150) % 20) / 20.0F);
      run.warp(static_cast<int>(x), static_cast<int>(y));
      break;
    }
    case 1: {
      const domain::NodeId& node = run.ids()[(n / 3) % run.ids().size()];
      const float x = static_cast<float>((n / 3) % 100) * 50.0F + static_cast<float>(n % 2);
      const protocol::Request move{protocol::Edit{protocol::Edit::Move{node, x, static_cast<float>((n / 300) % 100) * 50.0F}}};
      if (const protocol::Reply reply = run.control().ask(move, true); refused(reply)) {
        throw std::runtime_error("a move was refused: " + app::testing::refusal_of(reply));
      }
      break;
    }
    default: {
      // Wheel steps back and forth, so the view stays over the page.
      const float dy = ((n / 3) % 2 == 0) ? 40.0F : -40.0F;
      const protocol::Request pan{protocol::Command{protocol::Command::Scroll{width / 2, height / 2, 0, dy}}};
      if (const protocol::Reply reply = run.control().ask(pan, true); refused(reply)) {
        throw std::runtime_error("a pan was refused: " + app::testing::refusal_of(reply));
      }
      break;
    }
  }
  return run.frames();
}

// Arguments: presented frames, frames in the page.
void BM_FrameSoakResidentMemory(benchmark::State& state) {
  const auto frames = static_cast<std::uint64_t>(state.range(0));
  SoakRun run(state.range(1));
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  std::vector<std::uint64_t> readings;
  try {
    for (auto _ : state) {
      std::size_t n = 0;
      std::uint64_t now = run.frames();
      const std::uint64_t warmed = now + frames / 10;
      while (now < warmed) now = frame_step(run, n++);
      const std::uint64_t measured = now;
      while (now < measured + frames) {
        now = frame_step(run, n++);
        readings.push_back(run.resident());
      }
      state.counters["frames"] = static_cast<double>(now - measured);
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  report_quarters(state, readings);
}
// The smallest size only in the smoke pass.
void frame_soak_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({60, 100});
  if (!florn::bench::smoke()) benchmark->Args({10000, 10000});
}

BENCHMARK(BM_FrameSoakResidentMemory)
    ->Apply(frame_soak_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// --- control requests

// One request of the request soak (the fixture's client run: edits, undo
// and redo steps and reads in turn), asked again when the loaded editor
// was too slow to take it (`late` counts those). Throws on a refusal.
void request_step(SoakRun& run, std::size_t n, std::size_t& late) {
  const auto [request, mutate] = app::testing::client_run_request(n, run.ids());
  if (const protocol::Reply reply = run.control().ask_patiently(request, mutate, late); refused(reply)) {
    throw std::runtime_error(fmt::format("request {} was refused: {}", n, app::testing::refusal_of(reply)));
  }
}

// Arguments: requests, frames in the page. Readings are taken every
// hundredth of the run.
void BM_RequestSoakResidentMemory(benchmark::State& state) {
  const auto requests = static_cast<std::size_t>(state.range(0));
  SoakRun run(state.range(1));
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  std::vector<std::uint64_t> readings;
  const std::size_t every = std::max<std::size_t>(requests / 100, 1);
  try {
    for (auto _ : state) {
      std::size_t n = 0;
      std::size_t late = 0;
      // At least enough to fill the history to its limit of 200 steps
      // (three a turn of seven requests), which is kept as intended.
      for (; n < std::max<std::size_t>(requests / 10, 700); ++n) request_step(run, n, late);
      for (std::size_t k = 0; k < requests; ++k, ++n) {
        request_step(run, n, late);
        if (k % every == 0) readings.push_back(run.resident());
      }
      if (late > app::testing::most_late_outcomes(n)) {
        throw std::runtime_error(fmt::format("{} of {} requests were asked again", late, n));
      }
      state.counters["requests"] = static_cast<double>(requests);
      state.counters["late"] = static_cast<double>(late);
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  report_quarters(state, readings);
}
void request_soak_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1000, 500});
  if (!florn::bench::smoke()) benchmark->Args({100000, 500});
}

BENCHMARK(BM_RequestSoakResidentMemory)
    ->Apply(request_soak_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// --- memory at rest

// Arguments: nodes in the page, and 1 for a designer's page (0: frames).
// The counters: the package's size, the resident memory on the welcome
// screen and with the page open at rest (MiB), and the growth over the
// welcome screen divided by the package's size.
void BM_RestingResidentMemory(benchmark::State& state) {
  SoakRun run(state.range(0), state.range(1) == 1 ? Page::Design : Page::Frames);
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  std::uint64_t open = 0;
  try {
    for (auto _ : state) open = run.resident_at_rest();
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  const double package_mib = static_cast<double>(run.package_bytes()) / (1024.0 * 1024.0);
  const double welcome_mib = static_cast<double>(run.welcome_resident()) / 1024.0;
  const double open_mib = static_cast<double>(open) / 1024.0;
  state.counters["package_mib"] = package_mib;
  state.counters["welcome_mib"] = welcome_mib;
  state.counters["open_mib"] = open_mib;
  state.counters["above_welcome_per_package"] = (open_mib - welcome_mib) / package_mib;
}
// The smallest size only in the smoke pass.
void resting_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({500, 1});
  if (florn::bench::smoke()) return;
  for (const std::int64_t nodes : {10000, 50000}) {
    for (const std::int64_t design : {0, 1}) benchmark->Args({nodes, design});
  }
}
BENCHMARK(BM_RestingResidentMemory)
    ->Apply(resting_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// --- long names and texts

// The longest a "capabilities" read (answered by the window, with nothing
// of the document in it) waited, in milliseconds, of those asked one after
// another from now for `span`.
double longest_answer_ms(SoakRun& run, Clock::duration span) {
  const protocol::Request read{protocol::ReadRequest{protocol::ReadRequest::Capabilities{}}};
  const auto until = Clock::now() + span;
  Clock::duration longest{};
  while (Clock::now() < until) {
    const auto asked = Clock::now();
    if (const protocol::Reply reply = run.control().ask(read, false); refused(reply)) {
      throw std::runtime_error("a read was refused: " + app::testing::refusal_of(reply));
    }
    longest = std::max(longest, Clock::now() - asked);
  }
  return std::chrono::duration<double, std::milli>(longest).count();
}

double ms_since(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Arguments: the bytes of the frame's name and of the text it holds. From
// the welcome screen a client opens the page; from the open's reply on it
// asks reads one after another for three seconds, and the longest a read
// waited is `longest_answer_ms` (the window drawing the page, its label
// and layer row meanwhile: `frames` presented). Then the resident
// memory at rest over the welcome screen's (MiB), and the page saved in
// place (`save_ms`).
void BM_LongTextOpen(benchmark::State& state) {
  SoakRun run(SoakRun::LongText{static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1))});
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  const auto root = SoakRun::at(run.page()).root;
  try {
    for (auto _ : state) {
      const std::uint64_t before = run.frames();
      const auto asked = Clock::now();
      const protocol::Reply opened =
          run.control().ask_until_served(protocol::Request{protocol::Project{protocol::Project::Open{false, root, run.page()}}});
      if (refused(opened)) throw std::runtime_error("the open was refused: " + app::testing::refusal_of(opened));
      state.counters["open_reply_ms"] = ms_since(asked);
      state.counters["longest_answer_ms"] = longest_answer_ms(run, std::chrono::seconds(3));
      state.counters["frames"] = static_cast<double>(run.frames() - before);
      if (!run.logged("document opened locator=1/" + run.page())) throw std::runtime_error("the page never opened");
      const double open_mib = static_cast<double>(run.resident_at_rest()) / 1024.0;
      const double welcome_mib = static_cast<double>(run.welcome_resident()) / 1024.0;
      state.counters["welcome_mib"] = welcome_mib;
      state.counters["above_welcome_mib"] = open_mib - welcome_mib;
      const auto saving = Clock::now();
      const protocol::Reply saved =
          run.control().ask(protocol::Request{protocol::Project{protocol::Project::Save{true, root, run.page()}}}, true);
      if (refused(saved)) throw std::runtime_error("the save was refused: " + app::testing::refusal_of(saved));
      state.counters["save_ms"] = ms_since(saving);
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
}
// A short name beside names and a text of 4 MiB and a name of 16 MiB.
void long_text_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({4096, 0});
  if (florn::bench::smoke()) return;
  constexpr std::int64_t kMiB = 1 << 20;
  benchmark->Args({16, 0})->Args({4 * kMiB, 0})->Args({16 * kMiB, 0})->Args({16, 4 * kMiB});
}
BENCHMARK(BM_LongTextOpen)
    ->Apply(long_text_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// --- memory given back after the work

// The resident memory (MiB) of a fresh editor with a designer's page of
// `nodes` open, at rest; none (the benchmark skipped) when it did not open.
std::optional<double> fresh_resident_mib(benchmark::State& state, std::int64_t nodes) {
  SoakRun fresh(nodes, Page::Design);
  if (!fresh.failure().empty()) {
    state.SkipWithError(fresh.failure().c_str());
    return std::nullopt;
  }
  try {
    return static_cast<double>(fresh.resident_at_rest()) / 1024.0;
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + fresh.editor_state()).c_str());
    return std::nullopt;
  }
}

// What an export format of the row asks for.
enum class Exported : std::uint8_t { Png, Pdf };

// One export of the run's page as a client asks for it: the whole page as
// a PNG 2048 pixels on its longer side, or the first card as a PDF (its
// shadow rasterised). Throws unless the export was written.
void export_once(SoakRun& run, Exported format, std::size_t n) {
  const application::documents::ProjectRootId root = app::testing::LiveEditor::at({}).root;
  protocol::Request request;
  if (format == Exported::Png) {
    protocol::PngExport png;
    png.target = protocol::PngExportTarget{protocol::PngExportTarget::Scene{run.scene()}};
    png.width = 2048;
    png.height = 1536;
    png.overwrite = true;
    png.destination = {root, fmt::format("page-{}.png", n)};
    request.value = png;
  } else {
    protocol::NodeExport pdf;
    pdf.scene = run.scene();
    pdf.node = run.top_level().front();
    pdf.format = domain::ExportFormat::Pdf;
    pdf.overwrite = true;
    pdf.destination = {root, fmt::format("card-{}.pdf", n)};
    request.value = pdf;
  }
  const protocol::Reply reply = run.control().ask_while_busy(request, true);
  if (!std::holds_alternative<protocol::Reply::Exported>(reply.value)) {
    throw std::runtime_error("the export was not written: " + app::testing::refusal_of(reply));
  }
}

// Arguments: nodes of the designer's page, 0 for a PNG export and 1 for a
// PDF. The counters: a fresh editor's resident memory with the page open,
// at rest (MiB), and another's after one and after three exports, each at
// rest, with their ratios to the fresh figure.
void BM_ExportGivenBack(benchmark::State& state) {
  const auto format = state.range(1) == 0 ? Exported::Png : Exported::Pdf;
  const std::optional<double> fresh = fresh_resident_mib(state, state.range(0));
  if (!fresh) return;
  SoakRun run(state.range(0), Page::Design);
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  double first = 0;
  double third = 0;
  try {
    for (auto _ : state) {
      (void)run.resident_at_rest();
      export_once(run, format, 0);
      first = static_cast<double>(run.resident_at_rest()) / 1024.0;
      export_once(run, format, 1);
      export_once(run, format, 2);
      third = static_cast<double>(run.resident_at_rest()) / 1024.0;
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  state.counters["fresh_mib"] = *fresh;
  state.counters["after_one_mib"] = first;
  state.counters["after_three_mib"] = third;
  state.counters["ratio_one"] = first / *fresh;
  state.counters["ratio_three"] = third / *fresh;
}
void export_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({500, 0});
  benchmark->Args({500, 1});
  if (florn::bench::smoke()) return;
  benchmark->Args({2239, 0});
  benchmark->Args({2239, 1});
}
BENCHMARK(BM_ExportGivenBack)->Apply(export_sizes)->Iterations(1)->Unit(benchmark::kSecond);

// --- an hour of use

// Arguments: the seconds of use and the nodes of the designer's page. A
// person's hour as the run gives it: every 100 ms one step in turn (an
// edit of a card or a read beside it; a pointer move over the canvas; a pan
// by a wheel step), and every sixth of the run an export (PNG of the page
// and PDF of a card, in turn), so an hour exports every 10 minutes. Its first
// tenth is not measured; from then on the resident memory is read every
// second. The counters: a fresh editor's resident memory with the page
// open at rest, the means of the first and the last quarter of the
// readings (MiB), the last quarter's ratio to the fresh figure, and the
// exports made.
void BM_HourOfUseResidentMemory(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  const std::optional<double> fresh = fresh_resident_mib(state, state.range(1));
  if (!fresh) return;
  SoakRun run(state.range(1), Page::Design);
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  std::vector<std::uint64_t> readings;
  std::size_t exports = 0;
  try {
    for (auto _ : state) {
      const protocol::Status& view = run.view();
      const float width = view.viewport[0];
      const float height = view.viewport[1];
      const auto started = Clock::now();
      const auto measured = started + seconds / 10;
      const auto until = started + seconds;
      const auto export_every = seconds / 6;
      auto next_export = started + export_every;
      auto next_reading = measured;
      std::size_t late = 0;
      std::size_t n = 0;
      for (auto step_at = started; step_at < until; step_at += std::chrono::milliseconds(100), ++n) {
        std::this_thread::sleep_until(step_at);
        switch (n % 3) {
          case 0: {
            // A person's edits of the cards, each where it sits: renamed,
            // nudged, filled, undone, redone, and the reads a client makes
            // beside them (the fixture's client run moves every node to the
            // origin, which piles up the page as the hour goes).
            const std::size_t k = n / 3;
            const std::size_t card = k / 7 % run.top_level().size();
            const domain::NodeId& node = run.top_level()[card];
            const auto [x, y] = run.places()[card];
            const float shift = static_cast<float>(k / 7 % 2) * 10.0F;
            protocol::Request request;
            bool mutate = true;
            switch (k % 7) {
              case 0: request = {protocol::Edit{protocol::Edit::Rename{node, fmt::format("Card {}", k)}}}; break;
              case 1: request = {protocol::Edit{protocol::Edit::Move{node, x + shift, y}}}; break;
              case 2: request = {protocol::Edit{protocol::Edit::Fill{node, {{0.2F, 0.4F, shift / 10.0F, 1.0F}}}}}; break;
              case 3: request = {protocol::Edit{protocol::Edit::Undo{}}}; break;
              case 4: request = {protocol::Edit{protocol::Edit::Redo{}}}; break;
              case 5:
                request = {protocol::ReadRequest{protocol::ReadRequest::ProjectInfo{}}};
                mutate = false;
                break;
              default:
                request = {protocol::ReadRequest{protocol::ReadRequest::Capabilities{}}};
                mutate = false;
                break;
            }
            if (const protocol::Reply reply = run.control().ask_patiently(request, mutate, late); refused(reply)) {
              throw std::runtime_error(fmt::format("request {} was refused: {}", k, app::testing::refusal_of(reply)));
            }
            break;
          }
          case 1: {
            const float x = width * (0.3F + 0.4F * static_cast<float>((n / 3) % 50) / 50.0F);
            const float y = height * (0.3F + 0.4F * static_cast<float>((n / 150) % 20) / 20.0F);
            run.warp(static_cast<int>(x), static_cast<int>(y));
            break;
          }
          default: {
            const float dy = ((n / 3) % 2 == 0) ? 120.0F : -120.0F;
            const protocol::Request pan{protocol::Command{protocol::Command::Scroll{width / 2, height / 2, 0, dy}}};
            if (const protocol::Reply reply = run.control().ask(pan, true); refused(reply)) {
              throw std::runtime_error("a pan was refused: " + app::testing::refusal_of(reply));
            }
            break;
          }
        }
        if (Clock::now() >= next_export) {
          export_once(run, exports % 2 == 0 ? Exported::Png : Exported::Pdf, exports);
          ++exports;
          next_export += export_every;
        }
        if (Clock::now() >= next_reading) {
          readings.push_back(run.resident());
          next_reading += std::chrono::seconds(1);
        }
      }
      if (late > app::testing::most_late_outcomes(n / 3)) {
        throw std::runtime_error(fmt::format("{} of {} requests were asked again", late, n / 3));
      }
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  report_quarters(state, readings);
  const double last = state.counters["rss_last_quarter_mib"];
  state.counters["fresh_mib"] = *fresh;
  state.counters["ratio"] = last / *fresh;
  state.counters["exports"] = static_cast<double>(exports);
}
// Six minutes of use (an export a minute); the hour itself with
// FLORN_BENCH_HOUR=1; twenty seconds of a smaller page in the smoke pass.
void hour_of_use_sizes(benchmark::internal::Benchmark* benchmark) {
  if (florn::bench::smoke()) {
    benchmark->Args({20, 500});
    return;
  }
  const char* hour = std::getenv("FLORN_BENCH_HOUR");
  benchmark->Args({hour != nullptr && std::string_view(hour) == "1" ? 3600 : 360, 2239});
}
BENCHMARK(BM_HourOfUseResidentMemory)->Apply(hour_of_use_sizes)->Iterations(1)->Unit(benchmark::kSecond);

// Arguments: nodes of a large designer's page opened first, and of the
// small one opened after it. The counters: a fresh editor's resident
// memory with the small page open, at rest (MiB), another's with the small
// page open after the large one, at rest, and their ratio.
void BM_SmallAfterLargeResidentMemory(benchmark::State& state) {
  const std::optional<double> fresh = fresh_resident_mib(state, state.range(1));
  if (!fresh) return;
  SoakRun run(state.range(0), Page::Design, state.range(1));
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  double large = 0;
  double after = 0;
  try {
    for (auto _ : state) {
      large = static_cast<double>(run.resident_at_rest()) / 1024.0;
      if (!run.open_next()) throw std::runtime_error("the editor did not open the small page");
      after = static_cast<double>(run.resident_at_rest()) / 1024.0;
    }
  } catch (const std::exception& failure) {
    state.SkipWithError((std::string(failure.what()) + "; " + run.editor_state()).c_str());
    return;
  }
  state.counters["fresh_mib"] = *fresh;
  state.counters["large_mib"] = large;
  state.counters["after_mib"] = after;
  state.counters["ratio"] = after / *fresh;
}
void small_after_large_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1500, 500});
  if (!florn::bench::smoke()) benchmark->Args({50000, 1000});
}
BENCHMARK(BM_SmallAfterLargeResidentMemory)
    ->Apply(small_after_large_sizes)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
