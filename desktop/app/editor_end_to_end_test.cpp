// The real `Florn` under Xvfb on lavapipe, with temporary HOME and XDG
// folders, one approved root and a control port: a package opened over the
// control port, an image imported into it, Ctrl+S pressed with xdotool and
// the package read back from disk; then unsaved work journalled and the
// process killed, and the next run's recovery question brings it back.
// Whichever road brings a document back (the recovery question, the recent
// list, a client's open_project), its images are drawn, not placeholders;
// and a photo in a screen is drawn in Present as on the canvas.

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/system/testing/small_disk.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/frame.hpp"
#include "editor/panels/bands_host.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/bands/welcome/welcome.hpp"
#include "ui/roles.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;

// Far from the origin, where the window's first view of a document that
// comes back does not reach. `picture` is a file in the root.
protocol::Request import_png(const std::string& name, const std::string& picture = "red.png") {
  protocol::ImageImport import;
  import.path = picture;
  import.x = 1500.0F;
  import.y = 1200.0F;
  import.name = name;
  return protocol::Request{protocol::Request::PngImport{import}};
}

// The picture the tests import: of one colour no chrome of the editor
// shows, 160 x 120 as a PNG; as a JPEG 1280 x 960, whose rows the image
// worker passes on while it decodes the rest.
constexpr std::array<std::uint8_t, 3> kPicture{200, 40, 160};

class EditorEndToEnd : public app::testing::LiveEditor {
 protected:
  void put_picture(const std::string& name) const {
    const bool jpeg = name.ends_with(".jpg");
    const std::uint32_t width = jpeg ? 1280 : 160;
    const std::uint32_t height = jpeg ? 960 : 120;
    application::raster::testing::Bytes rgb;
    for (std::uint32_t i = 0; i < width * height; ++i) rgb.insert(rgb.end(), kPicture.begin(), kPicture.end());
    application::raster::testing::Bytes file;
    if (jpeg) {
      file = application::raster::testing::write_jpeg(width, height, rgb);
    } else {
      application::raster::testing::PngSpec picture;
      picture.width = width;
      picture.height = height;
      picture.color_type = 2;
      picture.samples = std::move(rgb);
      file = application::raster::testing::write_png(picture);
    }
    std::ofstream(root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  // Ctrl+S once on `window`; whether the editor then logs one more save
  // of `name`.
  static bool save_with_keys(const EditorProcess& editor, std::uint64_t window, const std::string& name) {
    return LiveEditor::save_with_keys(window, editor, name);
  }

  // A run that opens `name` (a package with one empty scene) over the
  // control port, imports the picture `picture` into it, saves it with
  // Ctrl+S and closes its window.
  void save_with_picture(const std::string& name, const std::string& picture = "red.png") const {
    domain::Document prepared = domain::Document::untitled();
    prepared.add_scene(
        domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    ASSERT_TRUE(store()->save(at(name), prepared, nullptr));
    put_picture(picture);
    auto editor = launch("first_" + picture);
    ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
    Control control(port(), token());
    const protocol::Request open{protocol::Project{protocol::Project::Open{false, at(name).root, name}}};
    ASSERT_TRUE(std::holds_alternative<protocol::Reply::Project>(control.ask_until_served(open).value))
        << editor->output();
    const protocol::Reply imported = control.ask_until_served(import_png("Photo", picture));
    ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(imported.value))
        << refusal_of(imported) << editor->output();
    const std::uint64_t window = editor->window();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(save_with_keys(*editor, window, name)) << editor->output();
    EXPECT_TRUE(shows_picture(*editor, window)) << editor->output();
    request_close(window);
    EXPECT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
  }

  // Once `editor` reports its window ready (a key pressed while the
  // welcome window still grows into the editor's is dropped), fits the
  // canvas to the scene (Shift+1) and waits until the window shows at
  // least a 40 x 30 area of the picture's colour (`picture_comes_up`), as a
  // person waits for a picture to come up; whether it did (a placeholder
  // never does).
  [[nodiscard]] bool shows_picture(const EditorProcess& editor, std::uint64_t window) const {
    if (!editor.wait_for_log("editor window ready")) {
      ADD_FAILURE() << "the window never grew into the editor's";
      return false;
    }
    keys(window, {"shift+1"});
    return picture_comes_up(window);
  }

  // Waits until `window` shows at least a 40 x 30 area of the picture's
  // colour; whether it did.
  [[nodiscard]] bool picture_comes_up(std::uint64_t window) const {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::size_t seen = 0;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const auto shot = screenshot(window);
      if (!shot) continue;
      seen = static_cast<std::size_t>(std::ranges::count_if(shot->rgb, [](const std::array<std::uint8_t, 3>& p) {
        for (std::size_t c = 0; c < 3; ++c) {
          if (std::abs(int{p[c]} - int{kPicture[c]}) > 10) return false;
        }
        return true;
      }));
      if (seen >= 40 * 30) return true;
    }
    ADD_FAILURE() << "the picture's colour covers " << seen << " pixels";
    return false;
  }
};

// Pixels of the notice's light ink (#FAFAFA) in `pixels`: the glyphs'
// cores and the edges they cover mostly, blended over the notice's black.
std::size_t ink_pixels(const std::vector<std::array<std::uint8_t, 3>>& pixels) {
  return static_cast<std::size_t>(std::ranges::count_if(pixels, [](const std::array<std::uint8_t, 3>& p) {
    return std::ranges::all_of(p, [](std::uint8_t c) { return c >= 180; });
  }));
}

TEST_F(EditorEndToEnd, WorkOnAFullDiskTellsThePersonTheJournalCannotKeepIt) {
  const base_testing::SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  ASSERT_TRUE(store()->save(at("full.florn"), prepared, nullptr));
  // The journal's folder is on the small disk.
  std::vector<std::string> env = environment();
  std::erase_if(env, [](const std::string& e) { return e.starts_with("FLORN_RECOVERY_DIR="); });
  env.push_back("FLORN_RECOVERY_DIR=" + (disk.path() / "recovery").string());
  EditorProcess editor(folder_, env, "full");
  ASSERT_TRUE(editor.wait_for_log("control surface open")) << editor.output();
  Control control(port(), token());
  const protocol::Status opened = open_package(control, editor, "full.florn");
  ASSERT_GT(opened.frames, 0U) << editor.output();
  const std::uint64_t window = editor.window();
  ASSERT_NE(window, 0U);
  const float width = opened.viewport[0];
  const float height = opened.viewport[1];
  // Where the notice's line shows: above the prompt strip, in the middle
  // of the canvas between the panels (window points, scale 1).
  const ui::Rect line{width / 2.0F - 140.0F, height - 114.0F, 290.0F, 18.0F};
  settle(window, line);
  EXPECT_LT(ink_pixels(look(window, line)), 20U);
  disk.fill();

  // The person draws a rectangle: `r`, then a click on the canvas.
  keys(window, {"r"});
  ASSERT_TRUE(editor.wait_for_log("tool changed tool=rectangle")) << editor.output();
  click(window, width / 2.0F, height / 3.0F);
  ASSERT_TRUE(editor.wait_for_log("the recovery journal could not be written reason=recovery state could not be "
                                  "written: No space left on device"))
      << editor.output();
  // The notice's text shows over the canvas.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  std::size_t ink = 0;
  while (Clock::now() < deadline && ink < 200) {
    ink = ink_pixels(look(window, line));
    if (ink < 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(ink, 200U) << "the notice never showed; " << editor.output();
}

TEST_F(EditorEndToEnd, OpenImportSaveWithCtrlSThenRecoverAKilledRunsWork) {
  // The prepared project and an image beside it.
  domain::Document prepared = domain::Document::untitled();
  prepared.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  ASSERT_TRUE(store()->save(at("a.florn"), prepared, nullptr));
  put_picture("red.png");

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
  ASSERT_TRUE(save_with_keys(*editor, window, "a.florn")) << editor->output();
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
  // The question comes with the welcome worker's first findings (a key
  // pressed before it would act on the project list instead, or be
  // dropped while the screen is busy): once the first answer's label
  // shows, Tab and Return take it. Its button reaches over both columns
  // of the screen, which differ in colour before the question shows, so
  // it is the label's light ink that is waited for.
  ui::WelcomeModel asking;
  asking.recovery = ui::RecoveryQuestion{std::nullopt, "Untitled", std::nullopt, 0};
  ui::Welcome question;
  question.rebuild(asking);
  const ui::Rect answer = role_box(question.surface, "welcome/recovery/open");
  const auto asked_by = Clock::now() + kPatience;
  while (ink_pixels(look(welcome, answer)) < 100 && Clock::now() < asked_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_GE(ink_pixels(look(welcome, answer)), 100U) << "no recovery question" << again->output();
  settle(welcome, answer);
  keys(welcome, {"Tab", "Return"});
  const auto adopt_deadline = Clock::now() + kPatience;
  bool adopted = !still_abandoned();
  while (!adopted && Clock::now() < adopt_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    adopted = !still_abandoned();
  }
  ASSERT_TRUE(adopted) << again->output();
  // The adopted document's images are drawn.
  EXPECT_TRUE(shows_picture(*again, welcome)) << again->output();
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

TEST_F(EditorEndToEnd, AnImportedImageIsDrawnAgainWhenItsProjectIsReopenedFromTheRecentList) {
  // A PNG, and a JPEG large enough that its rows cross from the image
  // worker in many pieces while it still decodes.
  for (const std::string picture : {"red.png", "red.jpg"}) {
    SCOPED_TRACE(picture);
    const std::string project = fs::path(picture).stem().string() + "_" + picture.substr(4) + ".florn";
    save_with_picture(project, picture);
    auto [editor, window] = open_from_recents("second_" + picture.substr(4), project);
    ASSERT_NE(window, 0u) << editor->output();
    EXPECT_TRUE(shows_picture(*editor, window)) << editor->output();
    EXPECT_EQ(editor->output().find("image asset failed"), std::string::npos) << editor->output();
    request_close(window);
    EXPECT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
  }
}

TEST_F(EditorEndToEnd, AnImportedImageIsDrawnWhenAClientOpensItsProjectFromTheWelcomeScreen) {
  save_with_picture("photo.florn");
  auto editor = launch("client");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  const ScriptRun client = run_client_script(
      "tool_calls.mjs",
      {R"([{"tool":"list_project_roots"},)"
       R"({"tool":"open_project","args":{"root":"$0.roots.0.id","path":"photo.florn","discard":true}}])"});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(client);
  ASSERT_EQ(client.status, 0) << client.out << client.err;
  ASSERT_NE(client.out.find(R"({"tool":"open_project","isError":false)"), std::string::npos) << client.out;
  EXPECT_TRUE(shows_picture(*editor, editor->window())) << editor->output();
}

// A person presents a screen holding a photo: the Present window, opened
// from the top bar's button once the canvas draws the photo, draws it too
// (its own renderer had never been handed it), and so does the Present
// window opened again after Escape closed the first.
TEST_F(EditorEndToEnd, APhotoInTheScreenIsDrawnInPresentOpenedAfterItLoadedAndOpenedAgain) {
  domain::Document prepared = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame frame = domain::Frame::with_size(390, 844);
  frame.fill = domain::Paint::one(domain::Rgba{1, 1, 1, 1});
  domain::Node home = renderer::scene_draw::new_node_owned_name("Home", domain::NodeData{std::move(frame)});
  const domain::NodeId home_id = home.id;
  ASSERT_TRUE(scene.insert(scene.root(), std::move(home), std::numeric_limits<std::uint64_t>::max()).has_value());
  prepared.add_scene(std::move(scene));
  ASSERT_TRUE(store()->save(at("screen.florn"), prepared, nullptr));
  put_picture("photo.jpg");
  auto editor = launch("present");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const protocol::Status view = open_package(control, *editor, "screen.florn");
  ASSERT_GT(view.viewport[0], 720.0F) << editor->output();
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);

  // The photo placed in the screen, covering it, and drawn on the canvas.
  protocol::ImageImport import;
  import.path = "photo.jpg";
  import.parent = home_id;
  import.name = "Photo";
  const protocol::Reply placed = control.ask_until_served(protocol::Request{protocol::Request::PngImport{import}});
  ASSERT_TRUE(std::holds_alternative<protocol::Reply::Batched>(placed.value)) << refusal_of(placed) << editor->output();
  ASSERT_TRUE(shows_picture(*editor, window)) << editor->output();

  // The top bar's Present button where the window lays it out.
  renderer::window::Bands bands;
  bands.sync(window_bands_source(prepared, window));
  const auto button = bands.top_bar().bounds(ui::role_id("top-bar/present"));
  ASSERT_TRUE(button.has_value());
  const auto present_open = [&] { return editor->window_named("Present", std::chrono::milliseconds(300)) != 0; };
  for (const char* opening : {"first", "again"}) {
    SCOPED_TRACE(opening);
    click(window, mid_x(*button), mid_y(*button));
    const std::uint64_t present = editor->window_named("Present");
    ASSERT_NE(present, 0u) << editor->output();
    EXPECT_TRUE(picture_comes_up(present)) << "Present draws no photo; " << editor->output();
    keys(present, {"Escape"});
    const auto closing = Clock::now() + kPatience;
    while (present_open() && Clock::now() < closing) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(present_open()) << editor->output();
  }
  EXPECT_EQ(editor->output().find("image asset failed"), std::string::npos) << editor->output();
  editor->kill(SIGTERM);
}

}  // namespace
}  // namespace FLORN_UNIT
