// The editor's resident memory over a long run, in the real `Florn` under
// Xvfb on lavapipe: a person moving the pointer over a 500-frame page, each
// move drawing a frame, and a client's edits, undo and redo steps and reads
// on the same page. Neither may keep memory per frame or per request: the
// resident memory read in the last quarter of the run stays within a few
// MiB of the first quarter's (each presented frame used to keep what it
// submitted: its command pool, its acquisition semaphore and its staging
// chunks, and the window draws after the requests it serves).
//
// The run is sanitized: the editor is started with the address sanitizer's
// quarantine off, so memory freed is used again as in a plain build rather
// than held back until the quarantine is full (which alone looks like
// growth for its first 256 MiB).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

const std::vector<std::string> kPlainAllocator = {"ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};

// Mean of a quarter of `readings` (KiB) in MiB, from `from`.
double quarter_mib(const std::vector<std::uint64_t>& readings, std::size_t from) {
  const std::size_t quarter = readings.size() / 4;
  return std::accumulate(readings.begin() + from, readings.begin() + from + quarter, 0.0) / double(quarter) / 1024.0;
}

// The last quarter of the readings against the first: growth in MiB.
double growth_mib(const std::vector<std::uint64_t>& readings) {
  return quarter_mib(readings, readings.size() - readings.size() / 4) - quarter_mib(readings, 0);
}

// Generous for two busy cores under the sanitizers, where a steady run moves
// by well under a MiB: a run that kept what each frame submitted grew by
// about 180 MiB over the moves below and by about 2.5 KiB a request (close
// to 50 MiB over the requests below).
constexpr double kAllowedFrameGrowthMib = 32.0;
constexpr double kAllowedRequestGrowthMib = 10.0;

class MemoryEndToEnd : public LiveEditor {
 protected:
  // Starts the editor on a 500-frame page; its ids in document order.
  void start() {
    const domain::Document document = save_page_package("page.florn", 500);
    const domain::Scene& scene = document.scenes().front();
    for (const auto& [id, node] : scene.nodes()) {
      if (id != scene.root()) ids_.push_back(id);
    }
    editor_ = launch("memory", kPlainAllocator);
    ASSERT_TRUE(wait_for_token() && editor_->wait_for_log("control surface open")) << editor_->output();
    control_ = std::make_unique<Control>(port(), token());
    view_ = open_package(*control_, *editor_, "page.florn");
    ASSERT_GT(view_.frames, 0U) << editor_->output();
    window_ = editor_->window();
    ASSERT_NE(window_, 0U);
  }

  // With the editor started on its welcome screen: opens the page
  // `relative`, reads one read after another while the window draws it
  // (none may wait `longest_allowed` or more), checks what it added to the
  // resident memory (under `allowed_mib`) and saves it in place; the
  // reopened page must hold what `kept` looks for.
  void open_draw_and_save(const std::string& relative, Clock::duration longest_allowed, double allowed_mib,
                          const std::function<bool(const domain::Document&)>& kept) {
    ASSERT_TRUE(wait_for_token() && editor_->wait_for_log("control surface open")) << editor_->output();
    control_ = std::make_unique<Control>(port(), token());
    const std::uint64_t welcome = resident_kib(editor_->pid());
    const std::uint64_t frames = status_of(*control_).frames;

    const protocol::Request open{protocol::Project{protocol::Project::Open{false, at(relative).root, relative}}};
    const protocol::Reply opened = control_->ask_until_served(open);
    ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened);
    // Reads one after another while the window draws the page: none waits long.
    const protocol::Request read{protocol::ReadRequest{protocol::ReadRequest::Capabilities{}}};
    Clock::duration longest{};
    for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) {
      const auto asked = Clock::now();
      ASSERT_EQ(refusal_of(control_->ask(read, false)), "<not refused>") << editor_->output();
      longest = std::max(longest, Clock::now() - asked);
    }
    EXPECT_LT(longest, longest_allowed)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    ASSERT_TRUE(editor_->wait_for_log("document opened locator=1/" + relative)) << editor_->output();
    EXPECT_GT(status_of(*control_).frames, frames) << "the page was drawn";
    // What the open took for its work is given back by the allocator on its
    // own time (a sanitizer's allocator on a busy machine takes a while):
    // waited for, not asked for again.
    const auto grown_now = [&] {
      return (static_cast<double>(resident_kib(editor_->pid())) - static_cast<double>(welcome)) / 1024.0;
    };
    double grown = grown_now();
    for (const auto settled_by = Clock::now() + kPatience; grown >= allowed_mib && Clock::now() < settled_by;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      grown = grown_now();
    }
    EXPECT_LT(grown, allowed_mib) << fmt::format("{:.1f} MiB", grown);

    // Saved in place, what the page holds is whole on disk.
    const protocol::Reply saved = control_->ask(
        protocol::Request{protocol::Project{protocol::Project::Save{true, at(relative).root, relative}}}, true);
    ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(saved.value)) << refusal_of(saved);
    const auto reopened = store()->open(at(relative));
    ASSERT_TRUE(reopened) << reopened.error().message();
    EXPECT_TRUE(kept(reopened->document));
  }

  std::unique_ptr<EditorProcess> editor_;
  std::unique_ptr<Control> control_;
  protocol::Status view_;
  std::uint64_t window_ = 0;
  std::vector<domain::NodeId> ids_;
};

TEST_F(MemoryEndToEnd, PointerMovesOverThePageDrawFramesWithoutKeepingMemory) {
  ASSERT_NO_FATAL_FAILURE(start());
  // Window points at scale 1: across the canvas between the panels, from
  // one frame of the page to the next.
  const float width = view_.viewport[0];
  const float height = view_.viewport[1];
  const auto point = [&](std::size_t n) {
    return std::pair{width * (0.35F + 0.3F * float(n % 20) / 20.0F), height * (0.35F + 0.3F * float(n / 20 % 10) / 10.0F)};
  };
  constexpr std::size_t kWarm = 40;
  constexpr std::size_t kMoves = 240;
  std::vector<std::uint64_t> readings;
  std::uint64_t frames = status_of(*control_).frames;
  const std::uint64_t first = frames;
  for (std::size_t n = 0; n < kWarm + kMoves; ++n) {
    const auto [x, y] = point(n);
    move(window_, x, y);
    // Until the window's own count of presented frames moves on, asked
    // every few milliseconds: a frame takes far longer, and a client asking
    // without pause would keep the window answering instead of drawing.
    const std::uint64_t before = frames;
    const auto give_up = Clock::now() + kPatience;
    while (frames == before && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      frames = status_of(*control_).frames;
    }
    ASSERT_GT(frames, before) << "no frame drawn after move " << n;
    if (n >= kWarm) readings.push_back(resident_kib(editor_->pid()));
  }
  ASSERT_EQ(readings.size(), kMoves);
  EXPECT_LT(growth_mib(readings), kAllowedFrameGrowthMib)
      << fmt::format("first quarter {:.1f} MiB, last quarter {:.1f} MiB over {} frames", quarter_mib(readings, 0),
                     quarter_mib(readings, readings.size() * 3 / 4), frames - first);
}

TEST_F(MemoryEndToEnd, ClientEditsUndoRedoAndReadsKeepNoMemoryPerRequest) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The memory kept per request is measured, not how soon it is answered:
  // a request the loaded editor was too slow to take is asked again.
  std::size_t late = 0;
  const auto step = [&](std::size_t n) {
    const auto [request, mutate] = client_run_request(n, ids_);
    const protocol::Reply reply = control_->ask_patiently(request, mutate, late);
    return std::holds_alternative<protocol::Reply::Refused>(reply.value) ? refusal_of(reply) : std::string();
  };
  // The warm-up fills the history to its limit of 200 steps (three a turn
  // of seven requests), which is kept as intended.
  constexpr std::size_t kWarm = 700;
  constexpr std::size_t kRequests = 4200;
  std::vector<std::uint64_t> readings;
  for (std::size_t n = 0; n < kWarm + kRequests; ++n) {
    const std::string refusal = step(n);
    ASSERT_EQ(refusal, "") << "request " << n;
    if (n >= kWarm && n % 21 == 0) readings.push_back(resident_kib(editor_->pid()));
  }
  ASSERT_EQ(readings.size(), kRequests / 21);
  EXPECT_LE(late, most_late_outcomes(kWarm + kRequests)) << "requests asked again";
  EXPECT_LT(growth_mib(readings), kAllowedRequestGrowthMib)
      << fmt::format("first quarter {:.1f} MiB, last quarter {:.1f} MiB over {} requests", quarter_mib(readings, 0),
                     quarter_mib(readings, readings.size() * 3 / 4), kRequests);
}

TEST_F(MemoryEndToEnd, APageWithAHugeNameOpensDrawsAndSavesWhileTheWindowAnswers) {
  // A frame named with 4 MiB of words: its canvas label and its layer row
  // used to shape the whole name, so the window stopped answering for
  // seconds after the open and grew by about 250 bytes a byte of the name.
  // The bounds are generous for two busy cores under the sanitizers (here
  // about 170 ms and 220 MiB, against seconds and gigabytes before); the
  // benchmark holds the figures.
  constexpr std::size_t kNameBytes = std::size_t{4} << 20;
  const domain::Document document = save_long_text_package("long.florn", kNameBytes);
  const domain::Scene& page = document.scenes().front();
  const std::string name = page.node(page.node(page.root())->children.front())->name;
  ASSERT_EQ(name.size(), kNameBytes);
  editor_ = launch("long-name", kPlainAllocator);
  open_draw_and_save("long.florn", std::chrono::seconds(3), 800.0,
                     [&](const domain::Document& reopened) { return has_node_named(reopened, name); });
}

TEST_F(MemoryEndToEnd, APageWithAHugeTextOpensDrawsAndSavesWhileTheWindowAnswers) {
  // A text node of 4 MiB of words, wrapped in a frame: the measuring and
  // the drawing shaper each kept 72 bytes a glyph of it (the drawing one
  // again at every zoom) and the window stopped answering for seconds after
  // the open. The same wait as for the huge name above; the memory bound is
  // 1 GiB, not 800 MiB: on a machine whose every core is busy the sanitizer
  // build keeps 840-880 MiB after the page is drawn where it stays under 800
  // alone, and the fault this guards against kept 1.5 GB and more.
  constexpr std::size_t kTextBytes = std::size_t{4} << 20;
  const domain::Document document = save_long_text_package("long-text.florn", 16, kTextBytes);
  const auto text_of = [](const domain::Document& d) {
    std::string out;
    for (const auto& scene : d.scenes()) {
      for (const auto& id : scene.subtree(scene.root())) {
        if (const auto* text = scene.node(id)->data.get_if<domain::Text>()) {
          for (const auto& span : text->spans) out += span.text;
        }
      }
    }
    return out;
  };
  const std::string text = text_of(document);
  ASSERT_EQ(text.size(), kTextBytes);
  editor_ = launch("long-text", kPlainAllocator);
  open_draw_and_save("long-text.florn", std::chrono::seconds(3), 1024.0,
                     [&](const domain::Document& reopened) { return text_of(reopened) == text; });
}

}  // namespace
}  // namespace FLORN_UNIT
