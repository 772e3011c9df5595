// The real `Florn` under Xvfb on lavapipe, with temporary HOME and XDG
// folders, one approved root and a control port: a package opened over the
// control port, an image imported into it, Ctrl+S pressed with xdotool and
// the package read back from disk; then unsaved work journalled and the
// process killed, and the next run's recovery question brings it back.

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;

class EditorEndToEnd : public app::testing::LiveEditor {};

protocol::Request import_png(const std::string& name) {
  protocol::ImageImport import;
  import.path = "red.png";
  import.x = 40.0F;
  import.y = 40.0F;
  import.name = name;
  return protocol::Request{protocol::Request::PngImport{import}};
}

TEST_F(EditorEndToEnd, OpenImportSaveWithCtrlSThenRecoverAKilledRunsWork) {
  // The prepared project and an image beside it.
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  ASSERT_TRUE(store()->save(at("a.florn"), prepared, nullptr));
  const auto& png = infrastructure::zqv::testing::tiny_png();
  std::ofstream(root() / "red.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  auto editor = launch("first");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());

  // Open the package; the answer comes once its workspace is adopted.
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at("a.florn").root, "a.florn"}}};
  const protocol::Reply opened = control.ask_until_served(open);
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(opened.value)) << refusal_of(opened) << editor->output();
  ASSERT_TRUE(editor->wait_for_log("document opened locator=1/a.florn")) << editor->output();

  // The image, once the window has grown into the editor.
  const protocol::Reply imported = control.ask_until_served(import_png("Red"));
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(imported.value))
      << refusal_of(imported) << editor->output();

  // Ctrl+S on the editor's window.
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u) << "no window of the editor";
  run({"xdotool", "windowfocus", "--sync", fmt::format("{}", window)});
  const auto deadline = Clock::now() + kPatience;
  bool saved = false;
  while (!saved && Clock::now() < deadline) {
    run({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
    saved = editor->wait_for_log("document saved locator=1/a.florn");
  }
  ASSERT_TRUE(saved) << editor->output();
  auto reopened = store()->open(at("a.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, "Red")) << "the saved package holds the image";
  EXPECT_EQ(reopened->document.id(), prepared.id());

  // Unsaved work: journalled within a second or so, then the process dies.
  const protocol::Reply second = control.ask_until_served(import_png("Unsaved"));
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(second.value)) << refusal_of(second);
  const auto journal_deadline = Clock::now() + kPatience;
  bool journalled = false;
  while (!journalled && Clock::now() < journal_deadline) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(recovery(), absent)) {
      // Only a committed state counts, never a staged write.
      if (!entry.path().string().ends_with(".recovery.json")) continue;
      journalled |= slurp(entry.path()).find("Unsaved") != std::string::npos;
    }
    if (!journalled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(journalled) << "the journal never held the unsaved image";
  editor->kill(SIGKILL);

  // The next run finds the killed run's state abandoned and asks about
  // it; "Open the recovered one" (the dialog's first control: Tab, then
  // Return) brings the unsaved image back.
  std::optional<application::recovery::RecoveryId> killed;
  {
    auto reader = infrastructure::recovery::FileRecoveryStore::open_as(
        recovery(), application::recovery::RecoveryId(base::new_v7()));
    ASSERT_TRUE(reader) << reader.error().message();
    auto abandoned = (*reader)->abandoned();
    ASSERT_TRUE(abandoned) << abandoned.error().message();
    for (const auto& state : *abandoned) {
      auto read = (*reader)->read(state.session);
      if (read && has_node_named(read->document, "Unsaved")) killed = state.session;
    }
    ASSERT_TRUE(killed) << "the killed run's unsaved image is waiting in the journal";
    (void)(*reader)->release();
  }
  auto again = launch("second");
  ASSERT_TRUE(again->wait_for_log("control surface open")) << again->output();
  // The window is made once the loop runs, a little after the surface.
  const std::uint64_t welcome = again->window();
  ASSERT_NE(welcome, 0u) << "no window of the second run";
  const auto still_abandoned = [&] {
    auto reader = infrastructure::recovery::FileRecoveryStore::open_as(
        recovery(), application::recovery::RecoveryId(base::new_v7()));
    if (!reader) return true;
    auto abandoned = (*reader)->abandoned();
    (void)(*reader)->release();
    if (!abandoned) return true;
    for (const auto& state : *abandoned) {
      if (state.session == *killed) return true;
    }
    return false;
  };
  // The question comes with the welcome worker's first findings; a key
  // pressed before it would act on the project list instead.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const auto adopt_deadline = Clock::now() + kPatience;
  bool adopted = false;
  while (!adopted && Clock::now() < adopt_deadline) {
    keys(welcome, {"Tab", "Return"});
    const auto settle = Clock::now() + std::chrono::seconds(3);
    while (!adopted && Clock::now() < settle) {
      adopted = !still_abandoned();
      if (!adopted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(adopted) << again->output();
  // The adopted work is this run's own state now, and the editor serves it.
  Control again_control(port(), token());
  const protocol::Reply after = again_control.ask_until_served(import_png("After"));
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Batched>(after.value)) << refusal_of(after) << again->output();
  bool restored = false;
  const auto restore_deadline = Clock::now() + kPatience;
  while (!restored && Clock::now() < restore_deadline) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(recovery(), absent)) {
      if (!entry.path().string().ends_with(".recovery.json")) continue;
      const std::string text = slurp(entry.path());
      restored |= text.find("Unsaved") != std::string::npos && text.find("After") != std::string::npos;
    }
    if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(restored) << "the unsaved image came back into the document being edited";
  again->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
