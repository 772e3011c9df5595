// The project menu without a window: a refusal of its own waits for the
// frame that toasts it, and the window draws both only when the menu's
// stamp moved.

#include "editor/bands/project_menu.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/documents/text_typing.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/screens/screen.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

// The persistence roads as a list of the project replies, the menu's own
// refusals joining it; no save target and no sheet.
struct ProjectHost final : ProjectMenuHost, TextTyping, RequestIntake {
  std::vector<protocol::Reply> replies;

  std::optional<std::string> save_shortcut() override { return std::string("nothing to save to"); }
  void await_project_reply(base::Receiver<protocol::ControlOutcome> /*receiver*/) override {}
  void note_project_refusal(std::string text) override { replies.push_back(protocol::Reply::refused(std::move(text))); }
  std::vector<protocol::Reply> take_project_replies() override { return std::exchange(replies, {}); }
  std::optional<std::string> show_root_sheet(const std::vector<application::documents::ProjectRoot>& /*roots*/,
                                             platform::ChooserOptions /*options*/,
                                             platform::ChooserCompletion /*done*/) override {
    return std::string("no sheet");
  }
  void begin(const domain::NodeId& /*node*/) override {}
  [[nodiscard]] std::optional<TypedText> typed_text() const override { return std::nullopt; }
  void place_caret(bool /*extend*/, base::Vec2 /*local*/) override {}
  void end() override {}
  void handle_control_event(ControlEvent /*event*/) override {}
};

struct ProjectMenuRig {
  ContextFixture parts;
  Bands bands;
  PanelRequestsStub panels;
  ScreenKind screen_up = ScreenKind::None;
  ProjectHost host;
  ProtocolEditsRecorder edits;
  canvas_chrome::Toast toast;
  std::shared_ptr<shell::Window> window;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  ui::Palette palette = ui::Palette::light();
  ProjectMenu menu{parts.context, bands, panels, screen_up, host, edits, host, toast, host, window, documents, palette};
};

// A refusal moves the stamp so that a frame comes to toast it, and the
// toast moves it again for the frame that shows it; a frame with nothing
// waiting, an answer that is no refusal and a key that is no File row
// leave it.
TEST(ProjectMenu, ARefusalAndItsToastMoveTheStampAndAQuietFrameDoesNot) {
  ProjectMenuRig rig;
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  const std::vector<Step> steps{
      {"a frame with nothing waiting", [&] { rig.menu.take_picks_and_notice(); }, false},
      {"a key that is no File row", [&] { EXPECT_FALSE(rig.menu.file_shortcut(std::string("q"), 0)); }, false},
      {"Save as…, which the menu refuses", [&] { rig.menu.action(ProjectMenu::Entry::SaveAs); }, true},
      {"the frame that toasts it", [&] { rig.menu.take_picks_and_notice(); }, true},
      {"the frame after it", [&] { rig.menu.take_picks_and_notice(); }, false},
      {"an answer that is no refusal",
       [&] {
         rig.host.replies.push_back(protocol::Reply{protocol::Reply::Ok{}});
         rig.menu.take_picks_and_notice();
       },
       false},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = rig.menu.shown_stamp();
    step.run();
    EXPECT_EQ(rig.menu.shown_stamp() != before, step.moves) << step.what;
  }
  ASSERT_TRUE(rig.toast.text().has_value());
  EXPECT_TRUE(rig.toast.refused());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
