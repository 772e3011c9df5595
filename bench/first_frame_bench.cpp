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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

// Last: Xlib's macros (None, Bool) would break the test headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The welcome window on a 1280 × 720 screen at scale 1.
constexpr int kX = 280;
constexpr int kY = 120;
constexpr unsigned kWidth = 720;
constexpr unsigned kHeight = 480;

// The bench's private X server, ended when the bench ends: at exit, or by
// the server's own start when the bench dies of a signal or an exception.
struct Session {
  std::unique_ptr<florn::shell::testing::Xvfb> server;
  Display* display = nullptr;

  Session() {
    bool missing = false;
    auto started = florn::shell::testing::Xvfb::start(missing, "1280x720x24");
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
      for (unsigned col = 0; col < width; ++col) out.push_back(XGetPixel(image, int(col), int(row)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  }
};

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
      return entry.starts_with("FLORN_") || entry.starts_with("HOME=") || entry.starts_with("XDG_");
    });
    env.push_back("HOME=" + (scratch_ / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch_ / "config").string());
    env.push_back("XDG_DATA_HOME=" + (scratch_ / "data").string());
    env.push_back("XDG_STATE_HOME=" + (scratch_ / "state").string());
    env.push_back("XDG_CACHE_HOME=" + (cache.empty() ? scratch_ / "cache" : cache).string());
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
BENCHMARK(BM_BareWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_EditorFirstWelcomeFrame(benchmark::State& state) { run(state, FLORN_EXECUTABLE, welcome_frame); }
BENCHMARK(BM_EditorFirstWelcomeFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BareWindowFirstFrameWarmDriverCache(benchmark::State& state) {
  run_warm(state, FLORN_FIRST_FRAME_BARE, bare_frame);
}
BENCHMARK(BM_BareWindowFirstFrameWarmDriverCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_EditorFirstWelcomeFrameWarmDriverCache(benchmark::State& state) {
  run_warm(state, FLORN_EXECUTABLE, welcome_frame);
}
BENCHMARK(BM_EditorFirstWelcomeFrameWarmDriverCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
