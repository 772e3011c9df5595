// The window's run under Xvfb on lavapipe: one event loop per process, a
// quit by SIGTERM, and the recovery journal at exit (kept with unsaved
// changes, released without). Each test runs the loop, so each has a
// process of its own.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/editor_areas.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
using Clock = std::chrono::steady_clock;

// Whether this process has a handler for SIGTERM (the loop's, once it runs).
bool catches_sigterm() {
  // Linux lists the caught signals on the SigCgt line as a hex mask in which signal n has bit n -
  // 1. SIGTERM is 15, so a mask of 4000 (bit 14) means it is caught.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    // The label is seven characters long; stoull skips the whitespace after it and reads base 16.
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (SIGTERM - 1)) & 1;
  }
  // An unreadable status file counts as not caught, so the caller goes on polling.
  return false;
}

// Sends SIGTERM once the loop catches it and `ready` holds, as a person's
// kill would.
std::thread terminate_when(std::function<bool()> ready) {
  // The predicate is moved into the thread because it outlives this call. It runs on that thread
  // while the test's own thread is in the loop, so what it captures must stay valid there.
  return std::thread([ready = std::move(ready)] {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The predicate is asked only once the handler is in place; before that, SIGTERM would end the
    // process by its default action. After 60 seconds the signal goes out regardless, so a
    // condition that never holds cannot keep the loop running for good.
    while (Clock::now() < deadline && !(catches_sigterm() && ready())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(::getpid(), SIGTERM);
  });
}

// Counts by name suffix in this folder alone, without descending; a file under another ending does
// not count.
std::size_t recovery_states(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".recovery.json")) ++count;
  }
  return count;
}

class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bool missing = false;
    auto server = florn::shell::testing::Xvfb::start(missing, "1280x720x24");
    // The skip has to come before the assertion: a missing server also arrives as an error, and
    // would otherwise fail the test instead of skipping it.
    if (missing) GTEST_SKIP() << server.error();
    ASSERT_TRUE(server.has_value()) << server.error();
    server_ = std::move(*server);
    florn::gpu::testing::use_lavapipe();
  }

  domain::Document scene_document() {
    domain::Document document = domain::Document::untitled();
    document.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    return document;
  }

  // Held by the fixture so that the display outlasts the whole test body.
  std::unique_ptr<florn::shell::testing::Xvfb> server_;
};

TEST_F(WindowRun, ASecondRunInTheSameProcessCannotStartTheEventLoop) {
  if (!florn::shell::testing::own_process()) return;
  // Started before the run, which blocks this thread until the signal ends the loop.
  auto stopper = terminate_when([] { return true; });
  auto first = window::EditorWindow::run(window::EditorWindow::create(window::WindowConfig{}, scene_document()));
  // Joined before anything can leave the body, since destroying a joinable std::thread terminates
  // the process. For the same reason the other tests put their fatal assertions before the stopper
  // exists.
  stopper.join();
  EXPECT_TRUE(first.has_value()) << first.error().message();

  // No stopper here: this run is expected to fail before it loops, and nothing would end it if it
  // did start.
  auto second = window::EditorWindow::run(window::EditorWindow::create(window::WindowConfig{}, scene_document()));
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message(),
            "could not start the event loop: an event loop was already created in this process");
}

TEST_F(WindowRun, QuittingWithoutUnsavedChangesReleasesTheJournal) {
  if (!florn::shell::testing::own_process()) return;
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto store = florn::infrastructure::recovery::FileRecoveryStore::open_as(
      folder.path(), florn::application::recovery::RecoveryId(florn::base::new_v7()));
  ASSERT_TRUE(store.has_value()) << store.error().message();
  auto document = scene_document();
  // Recorded up front so that the count has to fall from 1 to 0; with an empty folder the final
  // check would pass without any release.
  ASSERT_TRUE((*store)->record(document, std::nullopt).has_value());
  ASSERT_EQ(recovery_states(folder.path()), 1U);

  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
  w->set_recovery_store(*store);
  auto stopper = terminate_when([] { return true; });
  auto ran = window::EditorWindow::run(std::move(w));
  stopper.join();
  EXPECT_TRUE(ran.has_value()) << ran.error().message();
  EXPECT_EQ(recovery_states(folder.path()), 0U) << "a clean quit releases the session";
}

TEST_F(WindowRun, QuittingWithUnsavedChangesKeepsTheJournal) {
  if (!florn::shell::testing::own_process()) return;
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto store = florn::infrastructure::recovery::FileRecoveryStore::open_as(
      folder.path(), florn::application::recovery::RecoveryId(florn::base::new_v7()));
  ASSERT_TRUE(store.has_value()) << store.error().message();

  auto w = window::EditorWindow::create(window::WindowConfig{}, scene_document());
  w->set_recovery_store(*store);
  // Changed through the command path after the store is attached, so the session turns dirty. The
  // dereference relies on the scene that scene_document() adds.
  ASSERT_TRUE(w->areas().document_changes
                  .apply_command(domain::command::RenameScene{*w->context().session.open_scene(), "unsaved"})
                  .has_value());
  ASSERT_TRUE(w->context().session.dirty());
  // A copy for the lambda, which the stopper thread calls during the run.
  const auto path = folder.path();
  // The journal is written about a second after the change; then quit.
  auto stopper = terminate_when([path] { return recovery_states(path) == 1; });
  auto ran = window::EditorWindow::run(std::move(w));
  stopper.join();
  EXPECT_TRUE(ran.has_value()) << ran.error().message();
  EXPECT_EQ(recovery_states(folder.path()), 1U) << "the unsaved work stays journalled";
}

}  // namespace
}  // namespace FLORN_UNIT
