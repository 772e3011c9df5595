// The inspector's theme and component sections over a real document and
// history, without a window (edits/testing/inspector_edits_rig.hpp): each
// change one undo step whose undo gives back the document's text byte for
// byte; each refusal, with its text, changing nothing (and showing where
// the section shows refusals). The export section's rows, which the
// inspector hands to the exports, are tested on the window
// (window_edits_test.cpp).

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/scene.hpp"
#include "editor/edits/testing/inspector_edits_rig.hpp"
#include "infrastructure/themes/theme_package.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using C = protocol::Command;
using P = protocol::Property;
using renderer::window::FramePage;
using renderer::window::InspectorEditsRig;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
const std::string kInvalidTheme = "invalid theme: check version, names, unique style names, kinds, values and limits";

std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

std::vector<std::string> style_refusals(InspectorEditsRig& rig) {
  std::vector<std::string> texts;
  for (const protocol::Event& event : rig.edits.base.outbox.take()) {
    if (const auto* refused = std::get_if<protocol::Event::StyleRefused>(&event.value)) texts.push_back(refused->text);
  }
  return texts;
}

TEST(ThemeActions, ABuiltInRowIsAddedAndActivatedInOneStep) {
  FramePage page;
  InspectorEditsRig& w = page.rig;
  ASSERT_TRUE(w.session().document().themes().empty());
  const std::string before = page.text();
  // Row 1 is "Florn Dark".
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeApply{w.context_fingerprint(), 1}})), "");
  EXPECT_EQ(w.session().document().active_theme_name(), std::optional<std::string>("Florn Dark"));
  ASSERT_EQ(w.session().document().themes().size(), 1U);
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  EXPECT_EQ(style_refusals(w), std::vector<std::string>{""});
  // Applying the active row again changes nothing.
  const std::string applied = page.text();
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeApply{w.context_fingerprint(), 1}})), "");
  EXPECT_EQ(page.text(), applied);
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), before);
}

TEST(ThemeActions, RefusalsArePostedAndChangeNothing) {
  FramePage page;
  InspectorEditsRig& w = page.rig;
  // One colour style to capture.
  ASSERT_TRUE(page.staged().insert_style(domain::Style{
      domain::StyleId::fresh(), "Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 0, 1, 1})}}}));
  (void)w.edits.base.outbox.take();
  struct Case {
    const char* name;
    P value;
    std::string text;
  };
  const std::uint64_t v = w.context_fingerprint();
  const std::vector<Case> cases{
      {"a name a row carries", P::ThemeCreate{v, "Florn Light"}, kInvalidTheme},
      {"a row past the list", P::ThemeApply{v, 2}, kInvalidTheme},
      {"a stale view", P::ThemeApply{v + 1, 0}, "theme view is stale; list themes again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outbox skips an event equal to the last one delivered: each case
    // reads as a freshly attached client.
    w.edits.base.outbox.reset();
    const std::string text = page.text();
    EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(c.value)), c.text);
    EXPECT_EQ(page.text(), text);
    EXPECT_TRUE(w.session().history().undo_entries().empty());
    EXPECT_EQ(style_refusals(w), std::vector<std::string>{c.text});
  }
  // A new name is captured as one step; the active theme stays.
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeCreate{w.context_fingerprint(), "Mine"}})), "");
  ASSERT_EQ(w.session().document().themes().size(), 1U);
  EXPECT_EQ(w.session().document().themes().front().name, "Mine");
  EXPECT_FALSE(w.session().document().active_theme_name().has_value());
}

// The words of the events a theme request posted, in order.
std::vector<std::string> posted_words(InspectorEditsRig& rig) {
  std::vector<std::string> words;
  for (const protocol::Event& event : rig.edits.base.outbox.take()) {
    const std::string line = event.encode();
    words.push_back(line.substr(0, line.find('\x1f')));
  }
  return words;
}

TEST(ThemeActions, ARowExportsAsAPackageThatImportsUnderAnotherNameInOneStep) {
  FramePage page;
  InspectorEditsRig& w = page.rig;
  w.inspector.set_theme_packages(std::make_shared<const infrastructure::themes::ThemePackageFormat>());
  ASSERT_TRUE(page.staged().insert_style(domain::Style{
      domain::StyleId::fresh(), "Brand", domain::StyleValue{domain::StyleValue::Color{domain::Paint::one({0, 0, 1, 1})}}}));
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeCreate{w.context_fingerprint(), "Night"}})), "");
  // The outbox drops an event equal to the last of its kind it delivered:
  // forgetting them shows every event each request posts.
  w.edits.base.outbox.reset();

  // Row 2 is "Night": the reply holds the rows, then the package, which is
  // also posted, before the views every theme request posts.
  const protocol::Reply exported = w.inspector.apply_inspector_edit(P{P::ThemeExport{w.context_fingerprint(), 2}});
  const auto* state = std::get_if<protocol::Reply::State>(&exported.value);
  ASSERT_NE(state, nullptr) << refusal_of(exported);
  ASSERT_EQ(state->events.size(), 2U);
  ASSERT_TRUE(std::holds_alternative<protocol::Event::ThemeLibrary>(state->events[0].value));
  const auto* package = std::get_if<protocol::Event::ThemeExport>(&state->events[1].value);
  ASSERT_NE(package, nullptr);
  auto decoded = infrastructure::themes::decode_package(package->package);
  ASSERT_TRUE(decoded) << package->package;
  EXPECT_EQ(*decoded, w.session().document().themes().front());
  EXPECT_EQ(posted_words(w), (std::vector<std::string>{"themepackage", "themes", "stylelibrary", "stylerefused"}));
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);

  // The same package again names a row; a broken one is no theme. Neither
  // changes anything.
  const std::string text = page.text();
  for (const std::string& refused : {package->package, std::string("{")}) {
    SCOPED_TRACE(refused);
    w.edits.base.outbox.reset();
    EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeImport{w.context_fingerprint(), refused}})), kInvalidTheme);
    EXPECT_EQ(page.text(), text);
    EXPECT_EQ(style_refusals(w), std::vector<std::string>{kInvalidTheme});
  }
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeExport{w.context_fingerprint(), 3}})), kInvalidTheme);

  // Under a new name it joins the themes as one step; the active theme
  // stays; undo gives back the document before it.
  std::string copy = package->package;
  const std::string named = "\"name\": \"Night\"";
  ASSERT_NE(copy.find(named), std::string::npos) << copy;
  copy.replace(copy.find(named), named.size(), "\"name\": \"Dawn\"");
  ASSERT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeImport{w.context_fingerprint(), copy}})), "");
  ASSERT_EQ(w.session().document().themes().size(), 2U);
  EXPECT_EQ(w.session().document().themes()[1].name, "Dawn");
  EXPECT_EQ(w.session().document().themes()[1].styles, w.session().document().themes()[0].styles);
  EXPECT_FALSE(w.session().document().active_theme_name().has_value());
  EXPECT_EQ(w.session().history().undo_entries().size(), 2U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), text);
}

TEST(ThemeActions, WithoutThePackagePortImportAndExportAreRefused) {
  FramePage page;
  InspectorEditsRig& w = page.rig;
  const std::string text = page.text();
  const std::string none = "theme packages are not available in this build";
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeExport{w.context_fingerprint(), 0}})), none);
  EXPECT_EQ(style_refusals(w), std::vector<std::string>{none});
  w.edits.base.outbox.reset();
  EXPECT_EQ(refusal_of(w.inspector.apply_inspector_edit(P{P::ThemeImport{w.context_fingerprint(), "{}"}})), none);
  EXPECT_EQ(style_refusals(w), std::vector<std::string>{none});
  EXPECT_EQ(page.text(), text);
}

// A page with frames A, B, C and a second scene "Card" that two instances
// I and J on the page draw; I overrides three things.
struct InstancePage : FramePage {
  InstancePage() : FramePage(3, 2) {
    domain::Document& document = staged();
    domain::Scene& scene = *document.scene_mut(scenes.front());
    domain::SceneInstance drawn;
    drawn.scene = scenes[1];
    drawn.size = {50, 50};
    drawn.overrides.set({nodes[0]}, domain::OverrideValue{domain::OverrideValue::Opacity{0.5F}});
    drawn.overrides.set({nodes[1]}, domain::OverrideValue{domain::OverrideValue::Visible{false}});
    drawn.overrides.set({nodes[2]}, domain::OverrideValue{domain::OverrideValue::Text{"x"}});
    instance = add(scene, "I", domain::NodeData{drawn});
    drawn.overrides = {};
    other = add(scene, "J", domain::NodeData{drawn});
  }
  domain::NodeId add(domain::Scene& scene, std::string name, domain::NodeData data) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    const domain::NodeId id = node.id;
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd));
    return id;
  }
  protocol::Reply run(C command) { return rig.inspector.apply_component_command(command); }
  domain::NodeId instance, other;
};

TEST(ComponentSection, OneInstanceOnlyAndEachCommandOneStepOrNone) {
  InstancePage page;
  InspectorEditsRig& w = page.rig;
  w.selection().set_selection({page.instance, page.other});
  EXPECT_FALSE(w.inspector.component_view().main.has_value());
  EXPECT_EQ(refusal_of(page.run(C::ComponentResetAll{w.context_fingerprint()})), "select one scene instance");

  w.selection().set_selection({page.instance});
  const protocol::ComponentView view = w.inspector.component_view();
  EXPECT_EQ(view.main, std::optional<std::string>("Page 2"));
  EXPECT_EQ(view.overrides.size(), 3U);
  // The second page can be drawn; the open page cannot draw itself.
  EXPECT_EQ(view.mains, std::vector<std::string>{"Page 2"});
  EXPECT_EQ(view.current, std::optional<std::uint64_t>(0));
  EXPECT_EQ(refusal_of(page.run(C::ComponentSwap{w.context_fingerprint(), 0})), "");
  EXPECT_TRUE(w.session().history().undo_entries().empty()) << "swapping to the current main is no step";
  EXPECT_EQ(refusal_of(page.run(C::ComponentReset{w.context_fingerprint(), 3})),
            "override row is outside the current component");
  EXPECT_EQ(refusal_of(page.run(C::ComponentReset{w.context_fingerprint() + 1, 0})),
            "component view is stale; retry with the refreshed component");

  const std::string before = page.text();
  ASSERT_EQ(refusal_of(page.run(C::ComponentResetAll{w.context_fingerprint()})), "");
  EXPECT_TRUE(page.node(page.instance).data.get_if<domain::SceneInstance>()->overrides.empty());
  EXPECT_EQ(w.session().history().undo_entries().size(), 1U);
  w.edits.history.undo();
  EXPECT_EQ(page.text(), before);
  // Without overrides nothing is recorded.
  w.selection().set_selection({page.other});
  EXPECT_EQ(refusal_of(page.run(C::ComponentResetAll{w.context_fingerprint()})), "");
  EXPECT_TRUE(w.session().history().undo_entries().empty());
}

}  // namespace
}  // namespace FLORN_UNIT
