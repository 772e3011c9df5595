// Components and instances: shared component scenes, overrides, private
// scenes and their failures.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/zqv/testing/import_run.hpp"

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

using testing::document_text;
using testing::node_from;
using testing::run_import;
using testing::TestAssets;

// Runs whole imports of small JSON documents and checks how reusable objects, and the refs to
// them, turn into component scenes and instances. A test builds its text with document_text,
// passes it to run_import, then either looks up scenes and nodes by their source ids or compares
// the refusal text. card_frame is shared by two of the tests: a 100 by 40 reusable frame with one
// text child. It has no trailing comma, so a test that appends objects must begin with one.
const std::string card_frame =
    R"({"id": "card", "type": "frame", "reusable": true, "name": "Card", "layout": "none", "width": 100,)"
    R"( "height": 40, "children": [{"id": "label", "type": "text", "content": "A"}]})";

TEST(ZqvComponents, InstancesShareOneComponentSceneWithOverrides) {
  TestAssets assets;
  // The two refs differ in where their change lands: i1 changes the component's root, i2 a
  // descendant. The "nope" entry names no object in the card, so it tests that a bad path does not
  // spoil the valid "label" entry beside it.
  const auto outcome = run_import(
      document_text(card_frame + R"(, {"id": "i1", "type": "ref", "ref": "card", "opacity": 0.5, "x": 10},)"
                                 R"( {"id": "i2", "type": "ref", "ref": "card", "descendants": {"label": {"content": "B"},)"
                                 R"( "nope": {"opacity": 0.5}}})"),
      assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  const auto& scenes = outcome.imported->document.scenes();
  // One page scene plus one component scene. A third scene would mean that an instance had been
  // given its own copy.
  ASSERT_EQ(scenes.size(), 2U);
  EXPECT_EQ(scenes[0].name(), "Imported Tovrek");
  const domain::Scene* card = outcome.scene_named("Card");
  ASSERT_NE(card, nullptr);
  const domain::Node* card_root = node_from(*card, "card");
  ASSERT_NE(card_root, nullptr);

  const domain::Node* first = node_from(outcome.page(), "i1");
  const domain::Node* second = node_from(outcome.page(), "i2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const auto& one = std::get<domain::SceneInstance>(first->data.kind);
  const auto& two = std::get<domain::SceneInstance>(second->data.kind);
  EXPECT_EQ(one.scene, card->id());
  EXPECT_EQ(two.scene, card->id());
  // The ref has no width or height, so the instance keeps the component's 100 by 40.
  EXPECT_EQ(one.size, (base::Vec2{100.0F, 40.0F}));
  // "main" names the component's scene and "ref" the object that made this instance.
  EXPECT_EQ(first->source.at("main"), card->id().to_string());
  EXPECT_EQ(first->source.at("ref"), "i1");
  // The ref's 0.5 is held as an override on the component's root, so the instance node stays at 1.
  // With 0.5 in both places the card would show at 0.25.
  EXPECT_EQ(first->opacity, 1.0F);
  EXPECT_EQ(one.overrides.size(), 1U);
  // An override is addressed by a path of node ids inside the component scene, not by the ids of
  // the JSON. A path holding just the root's id means the component itself.
  const domain::OverrideValue* opacity = one.overrides.get(std::vector{card_root->id}, domain::OverrideKey::Opacity);
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(std::get<domain::OverrideValue::Opacity>(opacity->kind).opacity, 0.5F);

  const domain::Node* label = node_from(*card, "label");
  ASSERT_NE(label, nullptr);
  const domain::OverrideValue* content = two.overrides.get(std::vector{label->id}, domain::OverrideKey::Text);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(std::get<domain::OverrideValue::Text>(content->kind).text, "B");
  EXPECT_EQ(outcome.warnings(), std::vector<std::string>{
                                    "ref#i2/descendants/nope: override path does not exist; no sibling was changed"});
}

// A fill on a ref to a text component does not fit an override, so the three refs get scenes of
// their own. They share the name "Buy" to force the name clash.
TEST(ZqvComponents, ChangesOverridesCannotHoldMakePrivateScenes) {
  TestAssets assets;
  const auto outcome = run_import(
      document_text(R"({"id": "card", "type": "text", "reusable": true, "name": "Card", "content": "x"},)"
                    R"( {"id": "a", "type": "ref", "ref": "card", "name": "Buy", "fill": "#ff0000"},)"
                    R"( {"id": "b", "type": "ref", "ref": "card", "name": "Buy", "fill": "#ff0000"},)"
                    R"( {"id": "c", "type": "ref", "ref": "card", "name": "Buy", "fill": "#ff0000"})"),
      assets);
  ASSERT_TRUE(outcome.imported) << outcome.refusal;
  std::vector<std::string> names;
  for (const auto& scene : outcome.imported->document.scenes()) names.push_back(scene.name());
  // The first copy takes the plain name, and later ones count from 2.
  EXPECT_EQ(names, (std::vector<std::string>{"Imported Tovrek", "Card", "Card · Buy", "Card · Buy 2", "Card · Buy 3"}));
  const domain::Scene* copy = outcome.scene_named("Card · Buy");
  ASSERT_NE(copy, nullptr);
  // The copy's root records the ref it was made for, while the text inside can still be found by
  // the component's id.
  EXPECT_EQ(copy->node(copy->root())->source.at("ref"), "a");
  const domain::Node* text = node_from(*copy, "card");
  ASSERT_NE(text, nullptr);
  // The ref's fill has reached the text as its span colour: #ff0000 gives red 1, green 0, blue 0,
  // alpha 1.
  EXPECT_EQ(std::get<domain::Text>(text->data.kind).spans.at(0).style.color, (domain::Rgba{1.0F, 0.0F, 0.0F, 1.0F}));
  EXPECT_EQ(outcome.warnings().at(0),
            "ref#a: override requires a private scene; domain overrides cannot represent this change");
}

// These inputs refuse the whole import instead of warning: a descendant entry that is no object, a
// component that contains a ref to itself, and a ref to an id that no reusable object has.
TEST(ZqvComponents, BadOverridesAndCyclesRefuse) {
  TestAssets assets;
  EXPECT_EQ(run_import(document_text(card_frame + R"(, {"id": "i", "type": "ref", "ref": "card", "descendants": {"label": 3}})"),
                       assets)
                .refusal,
            "Tovrek import refused: ref#i/descendants/label: Tovrek import refused: override must be an object");
  EXPECT_EQ(run_import(document_text(R"({"id": "c", "type": "frame", "reusable": true,)"
                                     R"( "children": [{"id": "r", "type": "ref", "ref": "c"}]})"),
                       assets)
                .refusal,
            "Tovrek import refused: component cycle at c");
  EXPECT_EQ(run_import(document_text(R"({"id": "r", "type": "ref", "ref": "nothing"})"), assets).refusal,
            "Tovrek import refused: missing reusable component nothing");
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::zqv
