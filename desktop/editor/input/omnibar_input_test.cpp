// The omnibar's prompt field: where it sits for a window and panel width,
// where a press puts the caret, double presses, and the field's keys on
// their own.

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(OmnibarField, SitsBetweenThePanelsAndIsAbsentWhenTheCanvasIsTooNarrow) {
  struct Case {
    float width;
    float left;
    std::optional<std::pair<float, float>> field;  // x, width
  };
  const std::vector<Case> cases = {
      // 720 points between the panels: the centred place lies left of
      // 280 + 136, so the field moves right of it.
      {1280, 280, std::pair{420.0F, 560.0F}},
      {1000, 280, std::nullopt},
      {1280, 0, std::pair{220.0F, 560.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto field = omnibar_field_geometry(c.width, 800, 1.0F, c.left, 40.0F);
    ASSERT_EQ(field.has_value(), c.field.has_value());
    if (!field) continue;
    EXPECT_FLOAT_EQ(field->x, c.field->first);
    EXPECT_FLOAT_EQ(field->width, c.field->second);
    EXPECT_FLOAT_EQ(field->top, 800.0F - 72.0F);
    EXPECT_FLOAT_EQ(field->text_left, field->x + 44.0F);
  }
  EXPECT_FALSE(omnibar_field_geometry(1280, 800, 0.0F, 280, 40).has_value()) << "no usable scale";
}

TEST(OmnibarField, APressBetweenGlyphsPutsTheCaretOnTheNearerSide) {
  const auto advance = [](std::string_view prefix) { return 10.0F * static_cast<float>(prefix.size()); };
  struct Case {
    std::string text;
    float offset;
    std::size_t caret;
  };
  const std::vector<Case> cases = {
      {"abcd", 14.0F, 1}, {"abcd", 16.0F, 2}, {"abcd", -3.0F, 0}, {"abcd", 100.0F, 4}, {"", 5.0F, 0},
      // "é" is one character of two bytes, 20 wide here.
      {"\xc3\xa9x", 9.0F, 0}, {"\xc3\xa9x", 11.0F, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " at " << c.offset);
    EXPECT_EQ(omnibar_caret_index(c.text, c.offset, advance), c.caret);
  }
}

TEST(PressRepeat, ASecondPressSoonAndNearIsDoubleAndAThirdRightAfterIsSingle) {
  const auto t0 = std::chrono::steady_clock::now();
  PressRepeat presses;
  EXPECT_FALSE(presses.press(t0, {100, 100}));
  EXPECT_TRUE(presses.press(t0 + std::chrono::milliseconds(400), {103, 104})) << "400 ms and 5 pixels";
  EXPECT_FALSE(presses.press(t0 + std::chrono::milliseconds(410), {103, 104}));
  EXPECT_FALSE(presses.press(t0 + std::chrono::milliseconds(1000), {103, 104})) << "too late";
  EXPECT_FALSE(presses.press(t0 + std::chrono::milliseconds(1100), {110, 104})) << "too far";
}

// The field without a window: what it asks of its host while keys edit the
// composer's prompt.
class FieldHost final : public OmnibarHost, public SkillMenuOpener {
 public:
  std::vector<std::string> calls;

  std::shared_ptr<const application::clipboard::Clipboard> picker_clipboard() const override { return nullptr; }
  void omnibar_typing() override {}
  void omnibar_left() override { calls.emplace_back("left"); }
  void open_skill_menu() override { calls.emplace_back("slash"); }
  protocol::Reply unbound_key(const shell::LogicalKey&) override {
    calls.emplace_back("unbound");
    return protocol::Reply::refused("unbound");
  }
};

TEST(OmnibarInput, KeysEditTheComposersPromptAndWhatTheFieldDoesNotTakeGoesToTheHost) {
  FieldHost host;
  ContextFixture parts;
  ComposerPromptStub composer;
  composer.omnibar_focus = true;
  OmnibarInput field(parts.context, composer, host, host);
  renderer::testing::LogCapture log;

  field.note_without_agent();
  EXPECT_EQ(log.count("omnibar submitted"), 0) << "an empty prompt is not noted";

  const shell::Modifiers command = shell::Modifier::command;
  const struct {
    shell::LogicalKey key;
    std::optional<std::string> text;
    shell::Modifiers modifiers;
    std::string prompt;
    std::vector<std::string> calls;
  } cases[] = {
      {std::string("/"), "/", 0, "/", {"slash"}},
      {std::string("a"), "a", 0, "/a", {}},
      {std::string("b"), std::nullopt, 0, "/ab", {}},
      {shell::NamedKey::home, std::nullopt, 0, "/ab", {}},
      {shell::NamedKey::delete_key, std::nullopt, 0, "ab", {}},
      {std::string("/"), "/", 0, "/ab", {"slash"}},
      {std::string("k"), "k", command, "/ab", {"unbound"}},
      {shell::NamedKey::tab, std::nullopt, command, "/ab", {"unbound"}},
      {shell::NamedKey::escape, std::nullopt, 0, "/ab", {"left"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    host.calls.clear();
    (void)field.key(c.key, c.text, c.modifiers);
    EXPECT_EQ(composer.omnibar_text, c.prompt);
    EXPECT_EQ(host.calls, c.calls);
  }
  EXPECT_FALSE(composer.omnibar_focus) << "Escape leaves the field";

  // A prompt set elsewhere is what the field edits next, taken whole.
  composer.omnibar_text = "set";
  (void)field.key(shell::NamedKey::end, std::nullopt, 0);
  (void)field.key(std::string("!"), "!", 0);
  EXPECT_EQ(composer.omnibar_text, "set!");
  (void)field.key(shell::NamedKey::enter, std::nullopt, 0);
  EXPECT_EQ(log.count("omnibar submitted, but no agent provider is configured yet prompt=set!"), 1);
  field.clear();
  EXPECT_EQ(composer.omnibar_text, "");
  EXPECT_EQ(field.field().session().text(), "");
}

// The window draws the field's change only when its stamp moved: a typed
// key, a caret a press placed, a menu key, Escape and a cleared prompt move
// it; Enter without an agent and a command key the field does not take
// leave it.
TEST(OmnibarInput, EachEditOfTheFieldMovesItsStampAndAKeyItDoesNotTakeDoesNot) {
  FieldHost host;
  ContextFixture parts;
  ComposerPromptStub composer;
  composer.omnibar_focus = true;
  OmnibarInput field(parts.context, composer, host, host);
  const shell::Modifiers command = shell::Modifier::command;
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  const std::vector<Step> steps{
      {"a typed key", [&] { (void)field.key(std::string("a"), "a", 0); }, true},
      {"Enter without an agent", [&] { (void)field.key(shell::NamedKey::enter, std::nullopt, 0); }, false},
      {"a command key the field does not take", [&] { (void)field.key(std::string("k"), "k", command); }, false},
      {"a press placing the caret", [&] { field.place_caret(0.0F, 1.0F, false, false); }, true},
      {"a text menu's key", [&] { field.menu_key(ui::KeyEvent::named(ui::KeyName::SelectAll)); }, true},
      {"the prompt cleared", [&] { field.clear(); }, true},
      {"Escape", [&] { (void)field.key(shell::NamedKey::escape, std::nullopt, 0); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = field.shown_stamp();
    step.run();
    EXPECT_EQ(field.shown_stamp() != before, step.moves) << step.what;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
