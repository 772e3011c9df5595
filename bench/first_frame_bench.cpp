// Start-up to the first picture, timed from outside on a private Xvfb at
// 1280 × 720 (lavapipe): the real `Florn` executable, from its start to the
// first presented welcome frame, beside `first_frame_bare`, which opens the
// same borderless 720 × 480 window, runs `Gpu::create` and presents one
// cleared frame. Each iteration starts the program with a fresh HOME and XDG
// folders and polls the window's place on the screen: the bare program's
// frame is its clear colour at the window's middle; the welcome frame is the
// first picture with more than 16 colours on rows across it (before it the
// place shows the server's root or the window's one-colour background). The
// program is then closed with SIGTERM and reaped outside the timing.
//
// The cold figures give each start a fresh cache folder too, so the Vulkan
// driver compiles its shaders again every time. The warm figures keep one
// cache folder across the iterations, filled by one untimed start of the
// same program first: what remains is the programs' own start-up beside the
// driver's cached work.
//
// Last, an opened document's first complete frame beside reading and
// decoding its package (below); these run on the live-editor fixture's own
// X server, so they come after the start-up figures. The open from the
// welcome screen is timed twice: by a first start over an empty cache
// folder, and by a second start over the one the first left.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/testing/live_editor.hpp"
#include "application/raster/decode.hpp"
#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"
#include "bench_placement.hpp"
#include "smoke.hpp"

// Last: Xlib's macros (None, Bool) would break the test headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The welcome window on a 1280 × 720 screen at scale 1.
constexpr int kX = 280;
constexpr int kY = 120;
constexpr unsigned kWidth = 720;
constexpr unsigned kHeight = 480;

// The pixel at (`col`, `row`) of an image read from the screen, as
// 0xRRGGBB: straight from the image's bytes in the 32-bit layout Xvfb's
// 24-bit screens use, through Xlib otherwise.
std::uint32_t pixel_at(const XImage& image, int col, int row) {
  if (image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
      image.green_mask == 0xFF00 && image.blue_mask == 0xFF) {
    const auto* at = reinterpret_cast<const unsigned char*>(image.data) + std::ptrdiff_t{row} * image.bytes_per_line +
                     std::ptrdiff_t{col} * 4;
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16;
  }
  return XGetPixel(const_cast<XImage*>(&image), col, row) & 0xFFFFFF;
}

// The bench's private X server, ended when the bench ends: at exit, or by
// the server's own start when the bench dies of a signal or an exception.
struct Session {
  std::unique_ptr<florn::shell::testing::Xvfb> server;
  Display* display = nullptr;

  Session() {
    bool missing = false;
    auto started =
        florn::shell::testing::Xvfb::start(missing, "1280x720x24", florn::bench::bench_placement().display);
    if (!started) throw std::runtime_error(started.error());
    server = std::move(*started);
    florn::gpu::testing::use_lavapipe();
    display = XOpenDisplay(server->display().c_str());
    if (display == nullptr) throw std::runtime_error("cannot open the bench's X display");
  }
  ~Session() {
    if (display != nullptr) XCloseDisplay(display);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  static Session& get() {
    static Session session;
    return session;
  }

  // The window's place on the screen, as 0xRRGGBB words.
  std::vector<std::uint32_t> place(int x, int y, unsigned width, unsigned height) const {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("XGetImage failed");
    std::vector<std::uint32_t> out;
    out.reserve(std::size_t{width} * height);
    for (unsigned row = 0; row < height; ++row) {
      for (unsigned col = 0; col < width; ++col) out.push_back(pixel_at(*image, int(col), int(row)));
    }
    XDestroyImage(image);
    return out;
  }
};

// The environment setting that keeps the driver's shader cache inside the
// cache folder `caches`, as a person's is: the test environment's shared
// one would make a cold start warm.
std::string driver_cache_in(const fs::path& caches) {
  return "MESA_SHADER_CACHE_DIR=" + (caches / "mesa_shader_cache").string();
}

// A started program with its own HOME and XDG folders; its cache folder is
// `cache` when given (kept by the caller), else a fresh one.
class Program {
 public:
  explicit Program(const std::string& path, const fs::path& cache = {})
      : scratch_(fs::temp_directory_path() / fmt::format("florn-first-frame-{}-{}", ::getpid(), counter_++)) {
    for (const char* sub : {"home", "config", "data", "state", "cache", "runtime"}) fs::create_directories(scratch_ / sub);
    fs::permissions(scratch_ / "runtime", fs::perms::owner_all);
    std::vector<std::string> env = florn::shell::testing::this_environment();
    std::erase_if(env, [](const std::string& entry) {
      return entry.starts_with("FLORN_") || entry.starts_with("HOME=") || entry.starts_with("XDG_") ||
             entry.starts_with("MESA_SHADER_CACHE_DIR=");
    });
    env.push_back("HOME=" + (scratch_ / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch_ / "config").string());
    env.push_back("XDG_DATA_HOME=" + (scratch_ / "data").string());
    env.push_back("XDG_STATE_HOME=" + (scratch_ / "state").string());
    const fs::path caches = cache.empty() ? scratch_ / "cache" : cache;
    env.push_back("XDG_CACHE_HOME=" + caches.string());
    env.push_back(driver_cache_in(caches));
    env.push_back("XDG_RUNTIME_DIR=" + (scratch_ / "runtime").string());
    started_ = Clock::now();
    // It ends with the bench, whichever way the bench ends.
    pid_ = florn::shell::testing::start_child({path}, env);
    if (pid_ < 0) throw std::runtime_error("cannot start " + path);
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      (void)florn::shell::testing::wait_child(pid_, std::chrono::seconds(10));
    }
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Seconds from the start until `shown` holds for the window's place.
  double until(const std::function<bool(const Session&)>& shown) {
    const auto give_up = started_ + std::chrono::seconds(60);
    while (Clock::now() < give_up) {
      if (shown(Session::get())) return std::chrono::duration<double>(Clock::now() - started_).count();
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("the program ended before its first frame");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    throw std::runtime_error("no first frame within a minute");
  }

 private:
  static inline int counter_ = 0;
  fs::path scratch_;
  pid_t pid_ = -1;
  Clock::time_point started_;
};

bool bare_frame(const Session& s) {
  return s.place(kX + int(kWidth / 2), kY + int(kHeight / 2), 1, 1).front() == 0x336699;
}

// Rows 20 pixels apart: cheap enough to poll often without taking the
// processor from the program being timed, close enough to cross its text.
bool welcome_frame(const Session& s) {
  std::unordered_set<std::uint32_t> colours;
  for (unsigned row = 10; row < kHeight; row += 20) {
    for (const std::uint32_t pixel : s.place(kX, kY + int(row), kWidth, 1)) {
      colours.insert(pixel);
      if (colours.size() > 16) return true;
    }
  }
  return false;
}

void run(benchmark::State& state, const char* path, bool (*shown)(const Session&)) {
  Session::get();
  for (auto _ : state) {
    Program program(path);
    state.SetIterationTime(program.until(shown));
  }
}

// One cache folder for every iteration, warmed by an untimed start.
void run_warm(benchmark::State& state, const char* path, bool (*shown)(const Session&)) {
  Session::get();
  const fs::path cache = fs::temp_directory_path() / fmt::format("florn-first-frame-cache-{}", ::getpid());
  std::error_code ignored;
  fs::remove_all(cache, ignored);
  fs::create_directories(cache);
  {
    Program warm_up(path, cache);
    warm_up.until(shown);
  }
  for (auto _ : state) {
    Program program(path, cache);
    state.SetIterationTime(program.until(shown));
  }
  fs::remove_all(cache, ignored);
}

void BM_BareWindowFirstFrame(benchmark::State& state) { run(state, FLORN_FIRST_FRAME_BARE, bare_frame); }
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(florn::bench::iterations(5));

void BM_EditorFirstWelcomeFrame(benchmark::State& state) { run(state, FLORN_EXECUTABLE, welcome_frame); }
BENCHMARK(BM_EditorFirstWelcomeFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(florn::bench::iterations(5));

void BM_BareWindowFirstFrameWarmDriverCache(benchmark::State& state) {
  run_warm(state, FLORN_FIRST_FRAME_BARE, bare_frame);
}
BENCHMARK(BM_BareWindowFirstFrameWarmDriverCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(florn::bench::iterations(5));

void BM_EditorFirstWelcomeFrameWarmDriverCache(benchmark::State& state) {
  run_warm(state, FLORN_EXECUTABLE, welcome_frame);
}
BENCHMARK(BM_EditorFirstWelcomeFrameWarmDriverCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(florn::bench::iterations(5));

// --- an opened document's first complete frame
//
// The real `Florn` under the live-editor fixture (its own Xvfb on lavapipe,
// approved root and control port) with a small package open opens a page
// the document maker lays out (cards with text, images, shadows and blurs)
// over the control port. Timed from the open request until the window
// first shows the picture it then keeps: the window is read whenever it
// changed until it has not changed for two seconds, and the first reading
// within two levels of the last one ends the time. The bench learns of a
// change from the X server (a damage report on the editor's window, or the
// window mapped, moved or resized) instead of reading the window over and
// over: on a machine of two cores such polling would take the processor
// the open needs. Beside it, the
// same package read and decoded in process: the store's open (the document
// read, checked and decoded) and every image it draws decoded. Each
// document is opened once untimed first, so the driver's shaders are
// compiled (that open is reported as first_open_ms); between iterations
// the small package is opened again.

constexpr const char* kBlank = "blank.florn";

std::string page_package(std::size_t nodes) { return fmt::format("page-{}.florn", nodes); }

class OpenRun : public florn::app::testing::LiveEditor {
 public:
  void TestBody() override {}

  static OpenRun& get() {
    if (running_ == nullptr) {
      running_ = new OpenRun;
      running_->failure_ = running_->start();
    }
    return *running_;
  }
  // Ends the run, when one was started, and removes its folders.
  static void stop() {
    if (running_ == nullptr) return;
    OpenRun& run = *running_;
    run.control_.reset();
    if (run.editor_ != nullptr) run.editor_->kill(SIGKILL);
    run.editor_.reset();
    if (run.display_ != nullptr) XCloseDisplay(run.display_);
    run.TearDown();
    run.server_.reset();
    delete running_;
    running_ = nullptr;
  }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  // Milliseconds from the open request on the welcome screen of a fresh
  // editor, once that screen shows, to the first complete picture of the
  // 700-node page (its images drawn) in the window grown into the editor.
  [[nodiscard]] double from_welcome_ms() const { return from_welcome_ms_; }
  // The same from a second start over the cache folder the first left.
  [[nodiscard]] double from_welcome_warm_ms() const { return from_welcome_warm_ms_; }
  // The bench's own processor time while it watched that second open, up
  // to the reading that ended its time.
  [[nodiscard]] double from_welcome_warm_watch_ms() const { return from_welcome_warm_watch_ms_; }

  // Milliseconds to read and decode the package `relative` in process.
  double read_and_decode_ms(const std::string& relative) const {
    const auto start = Clock::now();
    auto opened = store()->open(at(relative));
    if (!opened) throw std::runtime_error("the package did not open: " + opened.error().message());
    std::set<florn::domain::AssetId> drawn;
    for (const florn::domain::Scene& scene : opened->document.scenes()) {
      for (const auto& [id, node] : scene.nodes()) {
        if (const auto* image = std::get_if<florn::domain::Image>(&node->data.kind)) drawn.insert(image->asset);
      }
    }
    for (const florn::domain::AssetId& id : drawn) {
      auto bytes = opened->assets->load(id);
      if (!bytes) throw std::runtime_error("an image of the package did not load");
      if (!florn::application::raster::decode(*bytes)) throw std::runtime_error("an image of the package did not decode");
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  // Milliseconds from the open request for `relative` to the window's
  // first complete picture of it.
  double open_to_complete_frame_ms(const std::string& relative) {
    open(kBlank);
    (void)settled(Clock::now());
    const auto start = Clock::now();
    open(relative);
    return std::chrono::duration<double, std::milli>(settled(start) - start).count();
  }

 private:
  std::string start() {
    place(florn::bench::bench_placement());
    SetUp();
    if (server_ == nullptr) return "no Xvfb";
    (void)save_box_package(kBlank);
    for (const std::size_t nodes : {std::size_t{700}, std::size_t{10000}}) {
      (void)save_design_page_package(page_package(nodes), nodes);
    }
    display_ = XOpenDisplay(server_->display().c_str());
    if (display_ == nullptr) return "no display to read";
    int error_base = 0;
    if (XDamageQueryExtension(display_, &damage_event_, &error_base) == 0) return "the X server reports no damage";
    // A person's first open: from the welcome screen of a fresh editor,
    // once it shows, which grows into the editor. The first start finds an
    // empty cache folder, the driver's shader cache in it empty too (the
    // test environment's shared one would have compiled every shader
    // already); it closes as a person's window does, keeping what it
    // compiled, and the second start opens the same page over it.
    const std::vector<std::string> driver_cache{driver_cache_in(cache())};
    if (std::string failed = launch_editor("open-cold", driver_cache); !failed.empty()) return failed;
    from_welcome_ms_ = open_from_welcome(page_package(700));
    editor_->kill(SIGTERM);
    editor_.reset();
    control_.reset();
    if (std::string failed = launch_editor("open-warm", driver_cache); !failed.empty()) return failed;
    from_welcome_warm_ms_ = open_from_welcome(page_package(700));
    from_welcome_warm_watch_ms_ = watch_ms_;
    if (open_package(*control_, *editor_, kBlank).frames == 0) {
      return "the editor did not open the small package: " + editor_->output();
    }
    return {};
  }

  // Starts the editor, with `extra` in its environment, and connects to it;
  // what failed, or empty.
  std::string launch_editor(const std::string& tag, const std::vector<std::string>& extra = {}) {
    editor_ = launch(tag, extra);
    if (!editor_->wait_for_log("control surface open") || !wait_for_token()) {
      return "the editor published no token: " + editor_->output();
    }
    control_ = std::make_unique<florn::app::testing::Control>(port(), token());
    window_ = editor_->window();
    if (window_ == 0) return "no editor window to read";
    // Reports of the window's changes; both end with the window.
    XSelectInput(display_, window_, StructureNotifyMask);
    damage_ = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    XFlush(display_);
    return {};
  }

  // Milliseconds from the open request on the welcome screen, once it
  // shows, to the window's first complete picture of `relative`.
  double open_from_welcome(const std::string& relative) {
    (void)settled(Clock::now());
    const auto asked = Clock::now();
    open(relative);
    return std::chrono::duration<double, std::milli>(settled(asked) - asked).count();
  }

  void open(const std::string& relative) {
    const florn::protocol::Request request{
        florn::protocol::Project{florn::protocol::Project::Open{true, at(relative).root, relative}}};
    const florn::protocol::Reply reply = control_->ask_until_served(request);
    if (!std::holds_alternative<florn::protocol::Reply::Project>(reply.value)) {
      throw std::runtime_error("the open was refused: " + florn::app::testing::refusal_of(reply));
    }
  }

  // The window's place on the screen, every other row and column; empty
  // while it is not shown. Read from the root window, so a window that
  // grows or moves meanwhile is read where it is.
  std::vector<std::uint8_t> picture() const {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0 || attributes.map_state != IsViewable) return {};
    const ::Window root = DefaultRootWindow(display_);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window_, root, 0, 0, &x, &y, &child);
    const int right = std::min(x + attributes.width, DisplayWidth(display_, DefaultScreen(display_)));
    const int bottom = std::min(y + attributes.height, DisplayHeight(display_, DefaultScreen(display_)));
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right <= x || bottom <= y) return {};
    XImage* image = XGetImage(display_, root, x, y, unsigned(right - x), unsigned(bottom - y), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<std::uint8_t> out;
    for (int row = 0; row < bottom - y; row += 2) {
      for (int col = 0; col < right - x; col += 2) {
        const std::uint32_t pixel = pixel_at(*image, col, row);
        out.push_back(static_cast<std::uint8_t>(pixel >> 16));
        out.push_back(static_cast<std::uint8_t>(pixel >> 8));
        out.push_back(static_cast<std::uint8_t>(pixel));
      }
    }
    XDestroyImage(image);
    return out;
  }

  static bool close_to(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
    }
    return true;
  }

  // Waits until the window changed, or `until`; whether it changed. A
  // damage report stays quiet after its first until the damage is taken
  // away, which the next reading does before it reads.
  bool wait_for_change(Clock::time_point until) const {
    for (;;) {
      bool changed = false;
      while (XPending(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        changed = changed || event.type == damage_event_ + XDamageNotify || event.type == MapNotify ||
                  event.type == ConfigureNotify;
      }
      if (changed) return true;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      (void)::poll(&connection, 1, int(left));
    }
  }

  // The calling thread's processor time in milliseconds.
  static double thread_cpu_ms() {
    rusage used{};
    getrusage(RUSAGE_THREAD, &used);
    return (double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3) +
           (double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3);
  }

  // Reads the window, and again each time it changed, until it has not
  // changed for two seconds; the time of the first reading that matches
  // the last. A window not yet shown is read again once it is mapped.
  Clock::time_point settled(Clock::time_point since) const {
    struct Reading {
      Clock::time_point at;
      std::vector<std::uint8_t> pixels;
      double watch_ms;
    };
    std::vector<Reading> seen;
    const double watch_from = thread_cpu_ms();
    const auto give_up = since + std::chrono::seconds(120);
    Clock::time_point changed = Clock::now();
    for (bool read = true; Clock::now() < give_up;) {
      if (read) {
        XDamageSubtract(display_, damage_, 0, 0);
        const auto at = Clock::now();
        std::vector<std::uint8_t> now = picture();
        if (!now.empty() && (seen.empty() || now != seen.back().pixels)) {
          seen.push_back({at, std::move(now), thread_cpu_ms() - watch_from});
          changed = at;
        }
      }
      if (seen.empty()) {
        read = wait_for_change(give_up);
      } else {
        const auto quiet = changed + std::chrono::seconds(2);
        if (Clock::now() >= quiet) break;
        read = wait_for_change(std::min(quiet, give_up));
      }
    }
    if (seen.empty()) throw std::runtime_error("the editor's window never showed");
    for (const Reading& reading : seen) {
      if (close_to(reading.pixels, seen.back().pixels)) {
        watch_ms_ = reading.watch_ms;
        return reading.at;
      }
    }
    return seen.back().at;
  }

  static inline OpenRun* running_ = nullptr;
  std::string failure_;
  std::unique_ptr<florn::app::testing::EditorProcess> editor_;
  std::unique_ptr<florn::app::testing::Control> control_;
  std::uint64_t window_ = 0;
  Display* display_ = nullptr;
  int damage_event_ = 0;
  Damage damage_ = 0;
  double from_welcome_ms_ = 0;
  double from_welcome_warm_ms_ = 0;
  double from_welcome_warm_watch_ms_ = 0;
  // The bench's processor time from the start of the last `settled` to
  // the reading it returned.
  mutable double watch_ms_ = 0;
};

void open_bench(benchmark::State& state) {
  OpenRun& run = OpenRun::get();
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  const std::string relative = page_package(static_cast<std::size_t>(state.range(0)));
  std::vector<double> read, shown;
  for (int k = 0; k < 3; ++k) read.push_back(run.read_and_decode_ms(relative));
  // The first open of the document in this run compiles what the driver
  // has not seen yet (the 700-node page opens first in a fresh editor).
  const double first_ms = run.open_to_complete_frame_ms(relative);
  for (auto _ : state) {
    const double ms = run.open_to_complete_frame_ms(relative);
    shown.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::ranges::sort(read);
  std::ranges::sort(shown);
  const double read_ms = read[read.size() / 2];
  const double shown_ms = shown[shown.size() / 2];
  state.counters["read_decode_ms"] = read_ms;
  state.counters["first_complete_frame_ms"] = shown_ms;
  state.counters["ratio"] = shown_ms / read_ms;
  state.counters["first_open_ms"] = first_ms;
  if (state.range(0) == 700) {
    state.counters["from_welcome_ms"] = run.from_welcome_ms();
    state.counters["from_welcome_ratio"] = run.from_welcome_ms() / read_ms;
    state.counters["from_welcome_warm_ms"] = run.from_welcome_warm_ms();
    state.counters["from_welcome_warm_ratio"] = run.from_welcome_warm_ms() / read_ms;
    state.counters["from_welcome_warm_watch_cpu_ms"] = run.from_welcome_warm_watch_ms();
    state.counters["warm_over_cold"] = run.from_welcome_warm_ms() / run.from_welcome_ms();
  }
}
BENCHMARK(open_bench)->Name("BM_OpenToFirstCompleteFrame")->Apply(florn::bench::sizes<700, 10000>)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(florn::bench::iterations(3));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  OpenRun::stop();
  return 0;
}
