/*
 * Paints a note through `paint_node` and follows the recorded card through theming, the button
 * overlay, the hit test and the choice of target frame. The card is painted apart from the scene,
 * and the two are joined only by the node's id, so tests that need ancestors add the same node to
 * a fixture scene. The button coordinates all follow from the 300 by 120 card that `card_of`
 * paints without any offset.
 */
#include "renderer/canvas/scene_draw/note_cards.hpp"

#include <gtest/gtest.h>

#include "renderer/canvas/scene_draw/node_painting.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::at;
using testing::frame;
using testing::SceneFixture;

domain::Node note_node(domain::NoteKind kind, std::string text) {
  domain::Note note;
  note.kind = kind;
  note.text = std::move(text);
  return new_node_owned_name("Note", domain::NodeData{note});
}

// Goes through `paint_node` rather than calling the card painter, so the dispatch by node type is
// covered as well.
DrawList card_of(const domain::Node& node) {
  DrawList list;
  list.zoom = 0.01F;  // the body is never drawn as bars
  paint_node(node.id, node, {}, {0, 0, 300, 120}, list, 1);
  return list;
}

TEST(NoteCards, KindsAndCardLayout) {
  EXPECT_TRUE(card_of(note_node(domain::NoteKind::Comment, "hi")).ops.empty());
  const DrawList context = card_of(note_node(domain::NoteKind::Context, "hi"));
  ASSERT_EQ(context.notes.size(), 1U);
  EXPECT_EQ(context.notes[0].run, 0U);

  const domain::Node prompt = note_node(domain::NoteKind::Prompt, "Make it blue");
  const DrawList list = card_of(prompt);
  ASSERT_EQ(list.notes.size(), 1U);
  const NoteDraw& card = list.notes[0];
  EXPECT_EQ(card.run, 1U);
  EXPECT_EQ(list.quads[card.background_quad].place, (std::array<float, 4>{0, 0, 300, 120}));
  EXPECT_EQ(list.quads[card.border_quad].stroke_width, 1.0F);
  EXPECT_EQ(list.texts[card.body_text].position, (base::Vec2{40, 12}));
  EXPECT_EQ(list.paths[card.icon_path].transform.translation(), (base::Vec2{12, 12}));
  ASSERT_FALSE(list.paths[card.icon_path].path.strokes.empty());
}

TEST(NoteCards, ThemingMixesTheBorderAndIsIdempotent) {
  // Black at 10 % over white: (255 × 90 + 50) / 100 = 230 in each channel.
  const NotePalette palette{{255, 255, 255}, {10, 10, 10}, {245, 245, 245}, {0, 0, 0, 10}};
  EXPECT_EQ(note_border_mix(palette), (std::array<std::uint8_t, 3>{230, 230, 230}));
  DrawList list = card_of(note_node(domain::NoteKind::Prompt, "x"));
  theme_note_cards(list, palette);
  const NoteDraw& card = list.notes[0];
  EXPECT_EQ(list.quads[card.border_quad].color, item_color({230 / 255.0F, 230 / 255.0F, 230 / 255.0F, 1}));
  // The whole list is compared, so a second run that shifted an alpha or touched an item outside
  // the card would show up too.
  const DrawList once = list;
  theme_note_cards(list, palette);
  EXPECT_EQ(list, once);
}

TEST(NoteCards, RunButtonGeometryHitAndStrength) {
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(frame(1000, 1000));
  const domain::Node prompt = note_node(domain::NoteKind::Prompt, "Make it blue");
  // The scene gets a node with the same id as the one painted, which lets the overlay and the hit
  // test look up its ancestors.
  fixture.add(prompt, holder);
  const DrawList list = card_of(prompt);

  const selection::Overlay overlay = note_run_overlay(fixture.scene, list, {}, NotePalette{});
  ASSERT_EQ(overlay.recorded.size(), 1U);
  const DrawList& button = *overlay.recorded[0].list;
  ASSERT_GE(button.quads.size(), 1U);
  // The last quad is the button, however many were pushed before it for clips. Its corner is (300
  // - 68, 120 - 40) = (232, 80).
  EXPECT_EQ(button.quads.back().place, (std::array<float, 4>{232, 80, 56, 28}));
  // Full alpha shows that the button counts as strong, since a weak one would come out at 0.5.
  EXPECT_FLOAT_EQ(button.quads.back().color[3], 1.0F);

  // The far corner (300 - 12, 120 - 12) still belongs to the button and one unit further right
  // does not; the near corner (232, 80) is included as well.
  EXPECT_EQ(note_run_hit(fixture.scene, list, {288, 108}), prompt.id);
  EXPECT_EQ(note_run_hit(fixture.scene, list, {289, 108}), std::nullopt);
  EXPECT_EQ(note_run_hit(fixture.scene, list, {232, 80}), prompt.id);
  EXPECT_EQ(note_target(fixture.scene, prompt.id), holder);

  struct Case {
    std::string body;
    bool strong;
  };
  // The longest body allowed, one byte more, and one that is empty once trimmed.
  for (const Case& c : {Case{std::string(4096, 'a'), true}, Case{std::string(4097, 'a'), false},
                        Case{"   ", false}}) {
    SCOPED_TRACE(c.body.size());
    SceneFixture scene;
    const domain::NodeId parent = scene.add(frame(10, 10));
    const domain::NodeId id = scene.add(note_node(domain::NoteKind::Prompt, c.body), parent);
    EXPECT_EQ(note_button_strong(scene.scene, id), c.strong);
  }

  // Only the parent is locked while the note itself is not, so the false result has to come from
  // the walk up the ancestors.
  SceneFixture locked;
  domain::Node locked_frame = frame(10, 10);
  locked_frame.locked = true;
  const domain::NodeId parent = locked.add(locked_frame);
  const domain::NodeId inside = locked.add(note_node(domain::NoteKind::Prompt, "go"), parent);
  EXPECT_FALSE(note_button_strong(locked.scene, inside));
}

TEST(NoteCards, TopLevelNotesTargetTheNearestVisibleFrame) {
  SceneFixture fixture;
  // The first frame ends at x = 600, 50 units left of the note at 650; the other starts only at
  // 2000. Both share the note's top edge, so the horizontal gap alone decides.
  const domain::NodeId near = fixture.add(at(frame(100, 100), 500, 0));
  fixture.add(at(frame(100, 100), 2000, 0));
  const domain::NodeId note = fixture.add(at(note_node(domain::NoteKind::Prompt, "go"), 650, 0));
  EXPECT_EQ(note_target(fixture.scene, note), near);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
