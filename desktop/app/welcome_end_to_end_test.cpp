// A person's first start, as a new user takes it: the welcome window of the
// real `Florn` under Xvfb, driven with the mouse and keys only. "New
// project", a folder picked in the chooser sheet and granted, a typed name
// and "Create" make a package on disk; the next start lists it among the
// recent projects and opens it from the keyboard. A click in the name puts
// the caret there. The name field's text menu, drawn on its own panel,
// copies and pastes through the system clipboard. Quitting works while the
// sheet is open, by a close request and by SIGTERM. A recovery state dated
// past what the clock can hold stops no start: the other state is offered
// and recovered.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "app/testing/picker_point.hpp"
#include "app/testing/text_menu_point.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "editor/panels/bands_host.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "platform/chooser/root_chooser.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/bands/welcome/welcome.hpp"

namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using namespace florn;
using namespace florn::app::testing;

// ----------------------------------------------- where things are drawn

// The same bands the window lays out, laid out here with the same fonts, say
// where each control is (window points; the welcome window has scale 1).
ui::Rect welcome_box(const ui::WelcomeModel& model, std::string_view role) {
  ui::Welcome band;
  band.rebuild(model);
  return role_box(band.surface, role);
}

ui::WelcomeModel creating(std::optional<std::string> folder = std::nullopt,
                          std::optional<std::string> chosen = std::nullopt) {
  ui::WelcomeModel model;
  model.creating = true;
  model.folder = std::move(folder);
  model.grant_path = std::move(chosen);
  return model;
}

// The folder-grant sheet over `home`, laid out; `enter` rows opened first.
struct SheetLayout {
  ui::Rect row0;
  ui::Rect choose;
  ui::Rect panel;
};

SheetLayout grant_sheet(const fs::path& home) {
  auto chooser = platform::RootChooser::folder_grant(home.string(), [](std::optional<std::string>) {});
  EXPECT_TRUE(chooser.has_value());
  platform::ChooserSheet sheet(std::move(*chooser), false);
  renderer::layout::Shaper measure;
  sheet.surface().layout(measure);
  const auto box = [&](std::string_view role) {
    return sheet.surface().bounds_of(sheet.surface().record_role_name(role)).value_or(ui::Rect{});
  };
  return {box("chooser/row0"), box("chooser/choose"), box("chooser")};
}

// Pixels of `box` (shrunk by 2 points) that differ from its most common
// colour by more than 40 levels in some channel: glyphs drawn there.
std::size_t ink_in(const shell::testing::Screenshot& shot, const ui::Rect& box) {
  const auto pixels = pixels_of(shot, {box.x + 2, box.y + 2, box.width - 4, box.height - 4});
  std::map<std::array<std::uint8_t, 3>, std::size_t> counts;
  for (const auto& pixel : pixels) ++counts[pixel];
  if (counts.empty()) return 0;
  const auto common = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
  return static_cast<std::size_t>(std::ranges::count_if(pixels, [&](const auto& seen) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(seen[c]) - int(common[c])) > 40) return true;
    }
    return false;
  }));
}

class WelcomeEndToEnd : public LiveEditor {
 protected:
  // Starts a run and waits for its welcome window.
  std::pair<std::unique_ptr<EditorProcess>, std::uint64_t> start(const std::string& tag,
                                                                 const std::vector<std::string>& extra = {}) {
    auto editor = launch(tag, extra);
    const std::uint64_t window = editor->window();
    EXPECT_NE(window, 0u) << editor->output();
    // Its controls take clicks once it has listed its projects.
    EXPECT_TRUE(editor->wait_for_log(kWelcomeListed)) << editor->output();
    return {std::move(editor), window};
  }

  // New project, then the folder sheet opened; the sheet's layout. `form`
  // receives the screen as it was just before the sheet.
  SheetLayout open_sheet(std::uint64_t window, std::optional<shell::testing::Screenshot>* form = nullptr) {
    const ui::Rect new_project = welcome_box(ui::WelcomeModel{}, "welcome/new");
    const ui::Rect choose = welcome_box(creating(), "welcome/choose");
    EXPECT_TRUE(click_changes(window, mid_x(new_project), mid_y(new_project), choose)) << "no form";
    const SheetLayout sheet = grant_sheet(home());
    if (form != nullptr) {
      settle(window, {0.0F, 0.0F, 720.0F, 480.0F});
      if (auto shot = screenshot(window)) *form = std::move(*shot);
    }
    EXPECT_TRUE(click_changes(window, mid_x(choose), mid_y(choose), sheet.row0)) << "no sheet";
    return sheet;
  }

  // The approved root picked in the sheet and granted.
  void grant_root(std::uint64_t window, bool check_pixels) {
    std::optional<shell::testing::Screenshot> before;
    const SheetLayout sheet = open_sheet(window, &before);
    if (check_pixels) {
      // The sheet is drawn: its panel covers what was there, and its first
      // row ("Projects/") shows its name where the sheet's model puts it.
      auto open = screenshot(window);
      ASSERT_TRUE(before && open) << "no screenshot";
      EXPECT_GT(ink_in(*open, sheet.row0), 20u) << "the sheet's first row shows no text";
      // The sheet's left edge lies over the welcome screen's side column.
      const auto x = static_cast<std::uint32_t>(sheet.panel.x + 6);
      const auto y = static_cast<std::uint32_t>(mid_y(sheet.panel));
      EXPECT_NE(open->at(x, y), before->at(x, y)) << "nothing was drawn where the sheet lies";
      // Left of the sheet the screen behind it keeps its captions, dimmed
      // by the scrim: "Connect an agent", not an ellipsis.
      const ui::Rect connect = welcome_box(creating(), "welcome/connect");
      const ui::Rect beside{connect.x, connect.y, std::min(connect.width, sheet.panel.x - connect.x - 4.0F),
                            connect.height};
      EXPECT_GT(ink_in(*open, beside), ink_in(*before, beside) / 2) << "the captions behind the sheet are cut";
    }
    // Into "Projects/", then "Choose".
    const auto listing = look(window, sheet.panel);
    click(window, mid_x(sheet.row0), mid_y(sheet.row0));
    ASSERT_TRUE(changes(window, sheet.panel, listing)) << "the sheet did not enter the folder";
    const ui::Rect confirm = welcome_box(creating(std::nullopt, root().string()), "welcome/grant/confirm");
    const auto asked = look(window, confirm);
    click(window, mid_x(sheet.choose), mid_y(sheet.choose));
    ASSERT_TRUE(changes(window, confirm, asked)) << "no grant question";
    // "Grant folder access"; the form then shows the granted folder.
    const ui::Rect folder = welcome_box(creating(root().string()), "welcome/folder/path");
    const auto shown = look(window, folder);
    click(window, mid_x(confirm), mid_y(confirm));
    ASSERT_TRUE(changes(window, folder, shown)) << "the folder was not granted";
    // The grant's job runs on the welcome worker and the form waits for it:
    // go on once the screen holds still.
    settle(window, {0.0F, 0.0F, 720.0F, 480.0F});
  }

  // Pastes the clipboard into the name field when `paste`, types `typed`
  // after it and presses Create.
  void create_project(std::uint64_t window, const std::string& typed, bool check_pixels, bool paste = false) {
    const ui::WelcomeModel granted = creating(root().string());
    const ui::Rect field = welcome_box(granted, "welcome/name");
    click(window, mid_x(field), mid_y(field));
    auto empty = screenshot(window);
    if (paste) keys(window, {"ctrl+v"});
    type(window, typed);
    if (check_pixels) {
      ASSERT_TRUE(empty) << "no screenshot";
      ASSERT_TRUE(changes(window, field, pixels_of(*empty, field))) << "nothing typed shows";
      auto filled = screenshot(window);
      ASSERT_TRUE(filled) << "no screenshot";
      // The name takes the place of the muted placeholder.
      EXPECT_GT(ink_in(*filled, field), 20u) << "the typed name is not drawn in its field";
      EXPECT_NE(pixels_of(*filled, field), pixels_of(*empty, field));
    }
    const ui::Rect create = welcome_box(granted, "welcome/create");
    click(window, mid_x(create), mid_y(create));
  }

  bool package_appears(const std::string& file) const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (fs::exists(root() / file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(WelcomeEndToEnd, NewProjectThroughTheSheetThenReopenedFromTheRecentList) {
  {
    auto [editor, window] = start("first");
    ASSERT_NE(window, 0u);
    grant_root(window, true);
    create_project(window, "Demo", true);
    ASSERT_TRUE(editor->wait_for_log("new document name=Demo")) << editor->output();
    ASSERT_TRUE(package_appears("Demo.florn")) << editor->output();
    auto opened = store()->open(at("Demo.florn"));
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(opened->document.name(), "Demo");
    // The window's close button ends the run.
    request_close(window);
    EXPECT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
  }

  // The next start lists "Demo" and opens it from the keyboard: Tab to the
  // first recent row, then Return.
  auto [editor, window] = start("second");
  ASSERT_NE(window, 0u);
  ui::WelcomeModel listed;
  listed.recents.push_back(ui::RecentRow{"Demo", (root() / "Demo.florn").string(), false});
  ui::Welcome band;
  band.rebuild(listed);
  renderer::layout::Shaper measure;
  band.surface.layout(measure);
  std::vector<std::string> chords;
  while (chords.size() < 20 && band.surface.focused != band.surface.record_role_name("welcome/recent/0")) {
    (void)band.key(ui::KeyEvent::named(ui::KeyName::Tab));
    chords.emplace_back("Tab");
  }
  ASSERT_LT(chords.size(), 20u) << "no Tab reaches the recent row";
  const ui::Rect row = welcome_box(listed, "welcome/recent/0");
  // The row shows once the first findings are in; the screen acts on keys
  // from then on.
  const auto listed_by = Clock::now() + kPatience;
  std::size_t ink = 0;
  while (ink <= 20 && Clock::now() < listed_by) {
    auto shot = screenshot(window);
    ink = shot ? ink_in(*shot, row) : 0;
    if (ink <= 20) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_GT(ink, 20u) << "the recent row shows nothing";
  chords.emplace_back("Return");
  keys(window, chords);
  EXPECT_TRUE(editor->wait_for_log("document opened locator=1/Demo.florn")) << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, ANameOutsideAsciiIsPastedAndTypedThenCreated) {
  auto [editor, window] = start("accented");
  ASSERT_NE(window, 0u);
  // A keyboard with "é" on a key of its own (xdotool's remapping of a spare
  // key races a slow client), and "Caf" on the clipboard: pasted, then "é"
  // typed after it.
  ASSERT_EQ(run({"xmodmap", "-e", "keycode 255 = eacute Eacute"}), 0);
  ASSERT_EQ(std::system("printf Caf | xclip -selection clipboard"), 0);
  grant_root(window, false);
  create_project(window, "\xc3\xa9", false, true);
  ASSERT_TRUE(editor->wait_for_log("new document name=Caf\xc3\xa9")) << editor->output();
  ASSERT_TRUE(package_appears("Caf\xc3\xa9.florn")) << editor->output();
  auto opened = store()->open(at("Caf\xc3\xa9.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->document.name(), "Caf\xc3\xa9");
  editor->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, AClickAtTheStartOfTheTypedNamePutsTheNextLetterFirst) {
  auto [editor, window] = start("caret");
  ASSERT_NE(window, 0u);
  grant_root(window, false);
  const ui::WelcomeModel granted = creating(root().string());
  const ui::Rect field = welcome_box(granted, "welcome/name");
  const ui::Rect value = welcome_box(granted, "welcome/name/value");
  click(window, mid_x(field), mid_y(field));
  type(window, "ame");
  settle(window, field);
  // Just inside the text's left edge: before its first letter.
  click(window, value.x + 1, mid_y(field));
  type(window, "N");
  const ui::Rect create = welcome_box(granted, "welcome/create");
  click(window, mid_x(create), mid_y(create));
  ASSERT_TRUE(editor->wait_for_log("new document name=Name")) << editor->output();
  ASSERT_TRUE(package_appears("Name.florn")) << editor->output();
  auto opened = store()->open(at("Name.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->document.name(), "Name");
  editor->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, TheNameFieldsTextMenuCopiesTheNameAndPastesItBackThenItIsCreated) {
  auto [editor, window] = start("text-menu");
  ASSERT_NE(window, 0u);
  grant_root(window, false);
  const ui::WelcomeModel granted = creating(root().string());
  const ui::Rect field = welcome_box(granted, "welcome/name");
  const float x = mid_x(field);
  const float y = mid_y(field);
  click(window, x, y);
  type(window, "Menu");
  keys(window, {"ctrl+a"});

  // A right-click on the field shows the menu over the screen; Copy puts
  // the name on the system clipboard, where another program reads it.
  const auto [width, height] = window_size(window);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  const ui::Rect menu = text_menu_box(x, y, w, h);
  const auto under_menu = look(window, menu);
  click(window, x, y, 3);
  ASSERT_TRUE(changes(window, menu, under_menu)) << "no menu shows over the welcome screen";
  {
    // The menu lies on its own panel, in the theme the screen shows: a
    // one-point border round the card's fill, where no label is. (The
    // pointer lands on whole pixels; the window has scale 1.)
    settle(window, menu);
    const ui::Rect drawn = text_menu_box(std::floor(x), std::floor(y), w, h);
    const auto shot = screenshot(window);
    ASSERT_TRUE(shot) << "no screenshot";
    EXPECT_EQ(menu_panel_missing(*shot, drawn), "");
  }
  const auto [copy_x, copy_y] = text_menu_row(1, x, y, w, h);
  click(window, copy_x, copy_y);
  const auto copied_by = Clock::now() + std::chrono::seconds(30);
  std::string copied;
  while (copied != "Menu" && Clock::now() < copied_by) {
    copied = capture("timeout 5 xclip -o -selection clipboard 2>/dev/null");
    if (copied != "Menu") std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(copied, "Menu");

  // The field cleared, then Paste from the menu puts the name back.
  keys(window, {"BackSpace"});
  settle(window, field);
  const auto cleared = look(window, menu);
  click(window, x, y, 3);
  ASSERT_TRUE(changes(window, menu, cleared)) << "the menu did not open again";
  const auto [paste_x, paste_y] = text_menu_row(2, x, y, w, h);
  click(window, paste_x, paste_y);
  const ui::Rect create = welcome_box(granted, "welcome/create");
  click(window, mid_x(create), mid_y(create));
  ASSERT_TRUE(editor->wait_for_log("new document name=Menu")) << editor->output();
  ASSERT_TRUE(package_appears("Menu.florn")) << editor->output();
  auto opened = store()->open(at("Menu.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->document.name(), "Menu");
  editor->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, AStateDatedPastTheClocksRangeIsSkippedAndTheOtherIsRecovered) {
  // Two runs ended without releasing their work: one state as it was
  // written, and a copy dated 9223372036855 ms after the epoch (past the
  // year 2262), which no clock of this system can hold.
  using application::recovery::RecoveryId;
  const RecoveryId readable(base::new_v7());
  const RecoveryId late(base::new_v7());
  {
    domain::Document work = domain::Document::untitled();
    work.add_scene(domain::Scene::new_with_root("Recovered scene",
                                                domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    auto journal = infrastructure::recovery::FileRecoveryStore::open_as(recovery(), readable);
    ASSERT_TRUE(journal) << journal.error().message();
    ASSERT_TRUE((*journal)->record(work, std::nullopt));
  }
  const fs::path readable_file = recovery() / (readable.to_string() + ".recovery.json");
  std::string text = slurp(readable_file);
  text.replace(text.find(readable.to_string()), 36, late.to_string());
  const std::size_t at = text.find("\"writtenAtMillis\":") + 18;
  text.replace(at, text.find(',', at) - at, "9223372036855");
  const fs::path late_file = recovery() / (late.to_string() + ".recovery.json");
  std::ofstream(late_file, std::ios::binary) << text;

  auto [editor, window] = start("late");
  ASSERT_NE(window, 0u);
  // The recovery question comes with the first findings: its answers are
  // drawn where the band puts them.
  ui::WelcomeModel asking;
  asking.recovery = ui::RecoveryQuestion{std::nullopt, "Untitled", std::nullopt, 0};
  const ui::Rect open = welcome_box(asking, "welcome/recovery/open");
  const ui::Rect both = welcome_box(asking, "welcome/recovery/both");
  bool asked = false;
  const auto deadline = Clock::now() + kPatience;
  while (!asked && Clock::now() < deadline) {
    if (auto shot = screenshot(window)) asked = ink_in(*shot, open) > 20 && ink_in(*shot, both) > 20;
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(asked) << "no recovery question" << editor->output();
  EXPECT_NE(editor->output().find("skipping an unreadable recovery state error=the recovery state " +
                                  late.to_string() + " could not be read: it was written 9223372036855 ms"),
            std::string::npos)
      << editor->output();

  // "Open the recovered one" from the keyboard brings the readable work in.
  ASSERT_TRUE(wait_for_token());
  Control control(port(), token());
  keys(window, {"Tab", "Return"});
  const auto adopt_deadline = Clock::now() + kPatience;
  bool recovered = false;
  while (!recovered && Clock::now() < adopt_deadline) {
    recovered = !fs::exists(readable_file) && status_of(control).scene_name == "Recovered scene";
    if (!recovered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(recovered) << editor->output();
  // The state that could not be offered is left as it was.
  EXPECT_EQ(slurp(late_file), text);
  editor->kill(SIGTERM);
}

// Unsaved work that cannot be journalled is said on the welcome screen,
// where the person starting to work reads it, not only in the log; a run
// that journals says nothing there.
TEST_F(WelcomeEndToEnd, ACrashRecoveryThatIsOffIsSaidOnTheWelcomeScreen) {
  ui::WelcomeModel off;
  off.status = "Crash recovery is off: unsaved work will not survive a crash.";
  const ui::Rect status = welcome_box(off, "welcome/status");
  // A file where the journal's folder should be.
  const fs::path not_a_folder = home() / "recovery-file";
  std::ofstream(not_a_folder) << "x";
  {
    auto [editor, window] = start("off", {"FLORN_RECOVERY_DIR=" + not_a_folder.string()});
    ASSERT_NE(window, 0u);
    bool said = false;
    const auto deadline = Clock::now() + kPatience;
    while (!said && Clock::now() < deadline) {
      if (auto shot = screenshot(window)) said = ink_in(*shot, status) > 20;
      if (!said) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(said) << "nothing said where the status goes" << editor->output();
    EXPECT_NE(editor->output().find("unsaved work will not survive a crash"), std::string::npos) << editor->output();
    editor->kill(SIGTERM);
  }
  auto [editor, window] = start("on");
  ASSERT_NE(window, 0u);
  settle(window, {0.0F, 0.0F, 720.0F, 480.0F});
  auto shot = screenshot(window);
  ASSERT_TRUE(shot) << "no screenshot";
  EXPECT_LT(ink_in(*shot, status), 5u) << "a journalling run shows a status";
  editor->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, QuitEndsTheRunWhileTheSheetIsOpen) {
  // A close request, then SIGTERM, each with the folder sheet open.
  for (const bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "close request");
    auto [editor, window] = start(signal ? "term" : "close");
    ASSERT_NE(window, 0u);
    (void)open_sheet(window);
    if (signal) {
      ::kill(editor->pid(), SIGTERM);
    } else {
      request_close(window);
    }
    // Well inside the orderly shutdown's own limits, on a busy machine.
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(60)), 0) << editor->output();
  }
}

TEST_F(WelcomeEndToEnd, CtrlQQuitsFromTheWelcomeScreenAndFromTheSettings) {
  {
    auto [editor, window] = start("quit-welcome");
    ASSERT_NE(window, 0u);
    settle(window, {0.0F, 0.0F, 720.0F, 480.0F});
    keys(window, {"ctrl+q"});
    EXPECT_EQ(editor->wait_exit(std::chrono::seconds(60)), 0) << editor->output();
  }
  // Over an open project, the settings screen: Ctrl+Q there too.
  domain::Document document = domain::Document::untitled();
  document.add_scene(domain::Scene::new_with_root("Page 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  ASSERT_TRUE(store()->save(at("Quit.florn"), document, nullptr));
  auto [editor, window] = open_from_recents("quit-settings", "Quit.florn");
  ASSERT_NE(window, 0u) << editor->output();
  keys(window, {"ctrl+comma"});
  ASSERT_TRUE(editor->wait_for_log("settings screen opened")) << editor->output();
  keys(window, {"ctrl+q"});
  EXPECT_EQ(editor->wait_exit(std::chrono::seconds(60)), 0) << editor->output();
}

TEST_F(WelcomeEndToEnd, APosterIsMadeSavedQuitAndReopenedFromTheRecentList) {
  auto [editor, window] = start("poster");
  ASSERT_NE(window, 0u);
  grant_root(window, false);
  create_project(window, "Poster", false);
  ASSERT_TRUE(editor->wait_for_log("new document name=Poster")) << editor->output();
  ASSERT_TRUE(package_appears("Poster.florn")) << editor->output();
  const std::pair<std::uint32_t, std::uint32_t> size = grown_into_editor(window);
  ASSERT_GT(size.first, 720u);
  const float cx = static_cast<float>(size.first) / 2;
  const float cy = static_cast<float>(size.second) / 2;
  const auto tool_then = [&](const std::string& key, const std::function<void()>& act) {
    const std::string select = "tool changed tool=select";
    std::size_t before = 0;
    for (auto at = editor->output().find(select); at != std::string::npos; at = editor->output().find(select, at + 1)) {
      ++before;
    }
    keys(window, {key});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    act();
    ASSERT_TRUE(editor->wait_for_log_count(select, before + 1)) << editor->output();
  };
  const std::string saved_line = "document saved locator=1/Poster.florn";
  std::size_t saves = 0;
  const auto save = [&] {
    keys(window, {"ctrl+s"});
    ASSERT_TRUE(editor->wait_for_log_count(saved_line, ++saves)) << editor->output();
  };
  const auto document = [&] {
    auto opened = store()->open(at("Poster.florn"));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(opened->document) : domain::Document::untitled();
  };

  // A frame, and a rectangle drawn inside it.
  tool_then("f", [&] { drag(window, {cx - 160, cy - 160}, {cx + 160, cy + 160}, 6); });
  tool_then("r", [&] { drag(window, {cx - 120, cy - 120}, {cx - 20, cy - 20}, 6); });
  save();
  domain::Document made = document();
  ASSERT_EQ(made.scenes().size(), 1u);
  const domain::Scene& scene = made.scenes().front();
  std::optional<domain::NodeId> frame, rectangle;
  for (const auto& [id, node] : scene.nodes()) {
    if (node->data.get_if<domain::Frame>() != nullptr && id != scene.root()) frame = id;
    if (node->data.get_if<domain::Path>() != nullptr) rectangle = id;
  }
  ASSERT_TRUE(frame && rectangle) << editor->output();

  // The rectangle (still selected) recoloured from its Fill row.
  const std::vector<domain::NodeId> only_rectangle{*rectangle};
  auto mirror = std::make_unique<renderer::window::Bands>();
  renderer::window::BandsSource source;
  source.document = &made;
  source.open_scene = scene.id();
  source.selection = only_rectangle;
  source.tool = "select";
  source.width = static_cast<float>(size.first);
  source.height = static_cast<float>(size.second);
  (void)mirror->sync(source);
  const ui::Rect column = mirror->inspector_rect();
  const auto in_window = [&](std::string_view role) {
    const auto box = mirror->inspector().bounds(ui::role_id(role));
    EXPECT_TRUE(box.has_value()) << role;
    return box ? ui::Rect{box->x + column.x, box->y + column.y, box->width, box->height} : ui::Rect{};
  };
  // The inspector wheeled back to its top, then, in the window as in a
  // fresh mirror of it, until `role` shows whole.
  const auto bring = [&](std::string_view role) {
    wheel(window, mid_x(column), mid_y(column), -30);
    mirror = std::make_unique<renderer::window::Bands>();
    (void)mirror->sync(source);
    int notches = 0;
    for (int i = 0; i < 24; ++i) {
      const ui::Rect box = in_window(role);
      const int step = box.y < column.y ? -1 : box.y + box.height > static_cast<float>(size.second) ? 1 : 0;
      if (step == 0) break;
      (void)mirror->pointer(ui::PointerEvent::scroll(28.0F * static_cast<float>(step), mid_x(column), mid_y(column)));
      (void)mirror->sync(source);
      notches += step;
    }
    if (notches != 0) {
      wheel(window, mid_x(column), mid_y(column), notches);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  };
  bring("inspector/fill/0/paint");
  const ui::Rect chip = in_window("inspector/fill/0/paint");
  ASSERT_LT(chip.y + chip.height, static_cast<float>(size.second)) << "the fill row is out of view";
  click(window, mid_x(chip), mid_y(chip));
  const ui::Rect hex = picker_region(renderer::widgets::colour::role::hex,
                                     scene.node(*rectangle)->data.get_if<domain::Path>()->fill.front(),
                                     in_window("inspector/fill/0/swatch").y, size, made);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  retype(window, hex, "FF5533");
  keys(window, {"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // A text typed in the frame, then its size made 48 in the inspector.
  // A click on the empty canvas first gives the keys back to it.
  click(window, cx + 250, cy + 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tool_then("t", [&] { click(window, cx + 10, cy + 60); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type(window, "Sale");
  keys(window, {"Escape"});
  save();
  made = document();
  std::optional<domain::NodeId> text;
  for (const auto& [id, node] : made.scenes().front().nodes()) {
    if (node->data.get_if<domain::Text>() != nullptr) text = id;
  }
  ASSERT_TRUE(text.has_value()) << editor->output();
  const std::vector<domain::NodeId> only_text{*text};
  source.document = &made;
  source.selection = only_text;
  bring("inspector/text/size");
  const ui::Rect size_field = in_window("inspector/text/size");
  ASSERT_LT(size_field.y + size_field.height, static_cast<float>(size.second)) << "the size row is out of view";
  retype(window, size_field, "48");

  // The frame's layer row renamed by a double click.
  const auto* rows = mirror->left_panel_model();
  ASSERT_NE(rows, nullptr);
  std::optional<std::size_t> frame_row;
  for (std::size_t i = 0; i < rows->rows.size(); ++i) {
    if (rows->rows[i].node == *frame) frame_row = i;
  }
  ASSERT_TRUE(frame_row.has_value());
  const auto row_box = mirror->left_panel().bounds(fmt::format("left-panel/row/{}", *frame_row));
  ASSERT_TRUE(row_box.has_value());
  const ui::Rect panel = mirror->left_panel_rect();
  const ui::Rect row{row_box->x + panel.x, row_box->y + panel.y, row_box->width, row_box->height};
  double_click(window, mid_x(row), mid_y(row));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  keys(window, {"ctrl+a"});
  type(window, "Headline");
  keys(window, {"Return"});

  // Saved, quit, and opened again from the recent list: all of it is there.
  save();
  keys(window, {"ctrl+q"});
  ASSERT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
  const std::string first_run = editor->output();
  auto [again, reopened] = open_from_recents("poster-again", "Poster.florn");
  ASSERT_NE(reopened, 0u) << again->output();
  const domain::Document kept = document();
  const domain::Scene& page = kept.scenes().front();
  ASSERT_NE(page.node(*frame), nullptr) << first_run;
  EXPECT_EQ(page.node(*frame)->name, "Headline") << first_run;
  const auto* square = page.node(*rectangle)->data.get_if<domain::Path>();
  ASSERT_TRUE(square != nullptr && square->fill.size() == 1u);
  const auto* solid = std::get_if<domain::Paint::Solid>(&square->fill.front().kind);
  ASSERT_NE(solid, nullptr);
  EXPECT_NEAR(solid->color.red, 1.0F, 0.01F) << first_run;
  EXPECT_GT(solid->color.green, solid->color.blue) << "recoloured orange-red";
  const auto* words = page.node(*text)->data.get_if<domain::Text>();
  ASSERT_TRUE(words != nullptr && !words->spans.empty());
  EXPECT_EQ(words->spans.front().text, "Sale");
  EXPECT_EQ(words->spans.front().style.size, 48.0F) << first_run;
  again->kill(SIGTERM);
}

TEST_F(WelcomeEndToEnd, ASecondStartOpensTheProjectWithoutCompilingAPipeline) {
  (void)save_box_package("Cached.florn");
  const fs::path file = cache() / "florn" / "pipeline-cache.bin";
  // The page's box is on the canvas: its first frame was drawn.
  const auto first_frame_of = [&](EditorProcess& editor, std::uint64_t window) {
    const bool drawn = shows_colour(window, kBoxBlue, 2000);
    if (!drawn) ADD_FAILURE() << "no canvas frame showed\n" << editor.output();
    return drawn;
  };
  {
    auto [editor, window] = open_from_recents("cold", "Cached.florn");
    ASSERT_NE(window, 0u) << editor->output();
    ASSERT_TRUE(first_frame_of(*editor, window));
    keys(window, {"ctrl+q"});
    ASSERT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
    const std::string log = editor->output();
    EXPECT_NE(log.find("pipeline cache discarded reason=absent path=" + file.string()), std::string::npos) << log;
    EXPECT_NE(log.find("render pipeline compiled"), std::string::npos) << log;
    EXPECT_NE(log.find("pipeline cache saved bytes="), std::string::npos) << log;
    // The welcome screen's renderer grew with the window into the editor's.
    EXPECT_EQ(editor->log_count("gpu adapter selected"), 1u) << log;
  }
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string kept = slurp(file);

  auto [editor, window] = open_from_recents("warm", "Cached.florn");
  ASSERT_NE(window, 0u) << editor->output();
  ASSERT_TRUE(first_frame_of(*editor, window));
  keys(window, {"ctrl+q"});
  ASSERT_EQ(editor->wait_exit(kPatience), 0) << editor->output();
  const std::string log = editor->output();
  EXPECT_NE(log.find(fmt::format("pipeline cache loaded bytes={} path={}", kept.size(), file.string())),
            std::string::npos)
      << log;
  // A driver whose cache holds more than its header serves every pipeline
  // from it; one that keeps only the header (lavapipe before Mesa 23)
  // compiles them all again, whatever is kept for it.
  if (kept.size() > sizeof(std::uint32_t) * 8) {
    EXPECT_EQ(log.find("render pipeline compiled"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace FLORN_UNIT
