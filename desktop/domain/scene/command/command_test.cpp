/*
 * Applies single commands and batches to copies of a fixture document and compares whole documents
 * afterwards. One table of sample commands feeds both the round-trip test and the clone test.
 * Other tables pair a command with the exact refusal text, reversal or fill expected of it. The
 * fixture is const in each test, so its untouched document is both the starting point for every
 * case and the reference that an undo must reach again.
 */
#include "domain/scene/command/command.hpp"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/internal/command_fixture.hpp"
#include "domain/themes/theme_capture.hpp"

namespace florn::domain::command {
namespace FLORN_UNIT {

using internal::color_value;
using internal::CommandFixture;
using internal::span;

// Takes the command by value, so a test can pass a plain kind such as `SetOpacity{...}` and let it
// convert. The command is consumed; the answer is the reversal or the refusal.
base::Result<Command, DocumentError> apply(Command command, Document& document) {
  return Command::apply(std::move(command), document);
}

// ---------------------------------------------------------------------------
// Every kind: its reversal undoes it, and the reversal's reversal redoes it.

struct RoundTrip {
  // Shown by SCOPED_TRACE when a check fails, so rows of the same kind need names that tell them
  // apart.
  std::string name;
  // The rows capture nothing and take their ids from the fixture passed in. Each call builds a new
  // command, which for some rows means new ids too.
  std::function<Command(const CommandFixture&)> build;
};

// Each row must be accepted by the fixture document and must really change it, because the
// round-trip test checks both. A kind gets several rows where its edit can take different ways,
// such as SetSize on a frame and on a path, or an override that is new and one that replaces.
std::vector<RoundTrip> round_trips() {
  return {
      {"AttachLibrary",
       [](const auto&) { return AttachLibrary{LibraryRef{"Icons", LibrarySource{LibrarySource::BuiltIn{"lucide"}}}, std::nullopt}; }},
      {"AttachLibrary at the front",
       [](const auto&) {
         return AttachLibrary{LibraryRef{"Other", LibrarySource{LibrarySource::File{"other.florn"}}}, 0};
       }},
      {"DetachLibrary", [](const auto&) { return DetachLibrary{"Kit"}; }},
      {"InsertScene", [](const auto&) { return InsertScene{domain::internal::two_d_scene("Extra"), 1}; }},
      {"RemoveScene", [](const auto& f) { return RemoveScene{f.spare}; }},
      {"RenameScene", [](const auto& f) { return RenameScene{f.page, "Renamed"}; }},
      {"InsertNode",
       [](const auto& f) { return InsertNode{f.page, f.frame, 1, domain::internal::frame_node("New", 3, 4)}; }},
      {"InsertNode of an instance",
       [](const auto& f) { return InsertNode{f.page, f.root, 0, domain::internal::instance_node("Again", f.card)}; }},
      {"RemoveNode of a subtree", [](const auto& f) { return RemoveNode{f.page, f.group}; }},
      {"RestoreNode",
       [](const auto& f) {
         // A Removal carries finished nodes, so the parent is written into the node by hand. It
         // has to agree with the parent named in the Removal itself, `f.panel`; InsertNode, in
         // contrast, gets the parent as an argument.
         Node restored = domain::internal::frame_node("Restored", 1, 1);
         restored.parent = f.panel;
         return RestoreNode{f.page, Removal{{std::move(restored)}, f.panel, 0}};
       }},
      {"InsertCopy", [](const auto& f) { return InsertCopy{f.document.prepare_copy(f.page, f.frame, f.page, f.root, 1).value()}; }},
      {"ReparentNode", [](const auto& f) { return ReparentNode{f.page, f.text, f.root, 0}; }},
      {"SetTransform",
       [](const auto& f) {
         Transform3 moved;
         moved.translation = base::Vec3{5, 6, 0};
         return SetTransform{f.page, f.frame, moved};
       }},
      {"SetSize of a frame", [](const auto& f) { return SetSize{f.page, f.frame, 150, 90}; }},
      {"SetSize of a path", [](const auto& f) { return SetSize{f.page, f.path, 40, 10}; }},
      {"ScaleNodes", [](const auto& f) { return ScaleNodes{f.page, {f.frame}, 2, 3, 10, 10}; }},
      {"SetName", [](const auto& f) { return SetName{f.page, f.frame, "Hero"}; }},
      {"SetSizing",
       [](const auto& f) {
         Sizing sizing;
         sizing.width.min = 10.0F;
         return SetSizing{f.page, f.frame, sizing};
       }},
      {"SetExports", [](const auto& f) { return SetExports{f.page, f.frame, {ExportSetting{ExportFormat::Png, 2, "@2x"}}}; }},
      {"SetAutoLayout", [](const auto& f) { return SetAutoLayout{f.page, f.frame, AutoLayout{}}; }},
      {"SetConstraints with a position",
       [](const auto& f) {
         return SetConstraints{f.page, f.path, Constraints{Anchor::End, Anchor::Center}, LayoutPosition::Absolute};
       }},
      {"SetConstraints without a position",
       [](const auto& f) { return SetConstraints{f.page, f.path, Constraints{Anchor::Scale, Anchor::Stretch}, {}}; }},
      {"SetTextStyle",
       [](const auto& f) {
         TextBlock block;
         block.paragraph_spacing = 4;
         return SetTextStyle{f.page, f.text, block};
       }},
      {"SetTextSpans", [](const auto& f) { return SetTextSpans{f.page, f.text, {span("A", 10), span("B", 20)}}; }},
      {"SetTurnMessage replacing", [](const auto& f) {
         // Turn "t1" already has a message in the note's thread, so this one takes its place and
         // the thread keeps its length.
         CommentMessage message;
         message.text = "Changed";
         return SetTurnMessage{f.page, f.note, "t1", 5, message};
       }},
      {"SetTurnMessage inserting", [](const auto& f) {
         // No message has turn "t2" yet, so the thread grows by one and the reversal has to take
         // the message out again.
         CommentMessage message;
         message.text = "Second";
         return SetTurnMessage{f.page, f.note, "t2", 7, message};
       }},
      {"SetCommentState", [](const auto& f) { return SetCommentState{f.page, f.note, CommentState::Resolved}; }},
      {"SetNoteText", [](const auto& f) { return SetNoteText{f.page, f.note, "Other"}; }},
      {"SetText", [](const auto& f) { return SetText{f.page, f.text, "Bye"}; }},
      {"SetVisible", [](const auto& f) { return SetVisible{f.page, f.path, false}; }},
      {"SetLocked", [](const auto& f) { return SetLocked{f.page, f.path, true}; }},
      {"SetFill", [](const auto& f) { return SetFill{f.page, f.path, Paint::one(Rgba{0, 0, 0, 1})}; }},
      {"SetFillColors on a styled frame", [](const auto& f) { return SetFillColors{f.page, f.frame, {Rgba{0, 1, 1, 1}}}; }},
      {"SetShape", [](const auto& f) { return SetShape{f.page, f.path, Shape{Shape::Ellipse{}}}; }},
      {"RestorePath",
       [](const auto& f) {
         Path other;
         other.subpaths = {internal::square(3)};
         return RestorePath{f.page, f.path, other};
       }},
      {"SetPathGeometry", [](const auto& f) { return SetPathGeometry{f.page, f.path, {internal::square(7)}}; }},
      {"SetStrokes", [](const auto& f) { return SetStrokes{f.page, f.frame, {internal::center_stroke(3)}}; }},
      {"SetCornerRadius", [](const auto& f) { return SetCornerRadius{f.page, f.frame, CornerRadius{1, 2, 3, 4}}; }},
      {"SetMask", [](const auto& f) { return SetMask{f.page, f.path, true}; }},
      {"SetClipsContent", [](const auto& f) { return SetClipsContent{f.page, f.frame, false}; }},
      {"SetFrameScroll", [](const auto& f) { return SetFrameScroll{f.page, f.panel, ScrollAxis::Vertical}; }},
      {"SetScrollBehaviour",
       [](const auto& f) {
         FrameScrollBehaviour behaviour;
         behaviour.snap = ScrollSnap::Page;
         behaviour.start = ScrollStart{ScrollStart::Layer{f.child}};
         return SetScrollBehaviour{f.page, f.panel, behaviour};
       }},
      {"SetScrollPosition",
       [](const auto& f) { return SetScrollPosition{f.page, f.child, ScrollPosition{ScrollPosition::Fixed{}}}; }},
      {"SetPrototypeDevice",
       [](const auto& f) {
         PrototypeDevice device;
         device.finish = "silver";
         return SetPrototypeDevice{f.page, device};
       }},
      {"SetOpacity", [](const auto& f) { return SetOpacity{f.page, f.path, 0.25F}; }},
      {"SetBlendMode", [](const auto& f) { return SetBlendMode{f.page, f.path, BlendMode::Multiply}; }},
      {"SetEffects",
       [](const auto& f) { return SetEffects{f.page, f.path, {Effect{Effect::LayerBlur{2.0F, true}}}}; }},
      {"AddInteraction",
       [](const auto& f) {
         Interaction go;
         go.action = Action{Action::Navigate{InteractionTarget{InteractionTarget::Scene{f.card}}}};
         return AddInteraction{f.page, f.panel, 0, go};
       }},
      {"SwapInstance", [](const auto& f) { return SwapInstance{f.page, f.instance, f.spare}; }},
      {"SetOverride of a new key",
       [](const auto& f) {
         // The instance has no Visible override for this path, so the undo must remove the key and
         // not write a former value.
         return SetOverride{f.page, f.instance, {f.card_frame}, OverrideValue{OverrideValue::Visible{false}}};
       }},
      {"SetOverride replacing",
       [](const auto& f) {
         // An Opacity override is already stored under this path. The new value has to differ from
         // it, or the edit would change nothing and the row would fail.
         return SetOverride{f.page, f.instance, {f.card_frame}, OverrideValue{OverrideValue::Opacity{0.75F}}};
       }},
      {"ClearOverride", [](const auto& f) { return ClearOverride{f.page, f.instance, {f.card_frame}, OverrideKey::Opacity}; }},
      {"SetPixelGrid", [](const auto&) { return SetPixelGrid{false}; }},
      {"SetSnapToPixel", [](const auto&) { return SetSnapToPixel{true}; }},
      {"SetActiveTheme", [](const auto&) { return SetActiveTheme{"Dark"}; }},
      {"SetThemes",
       [](const auto&) {
         return SetThemes{{Theme{"Light", Theme::current_version, {ThemeStyle{"Brand", color_value(Rgba{1, 1, 1, 1})}}}}};
       }},
      {"InsertStyle", [](const auto&) { return InsertStyle{Style{StyleId::fresh(), "New", color_value(Rgba{0, 0, 1, 1})}}; }},
      {"RemoveStyle", [](const auto& f) { return RemoveStyle{f.unused}; }},
      {"SetStyleValue", [](const auto& f) { return SetStyleValue{f.brand, color_value(Rgba{0, 1, 0, 1})}; }},
      {"RenameStyle", [](const auto& f) { return RenameStyle{f.brand, "Accent"}; }},
      {"SetNodeStyle", [](const auto& f) { return SetNodeStyle{f.page, f.path, f.shadow}; }},
      {"SetNodeStyleAt replacing", [](const auto& f) { return SetNodeStyleAt{f.page, f.frame, StyleKind::Color, f.unused}; }},
      {"ClearNodeStyle", [](const auto& f) { return ClearNodeStyle{f.page, f.frame, StyleKind::Color}; }},
      {"DetachStyle of a colour", [](const auto& f) { return DetachStyle{f.page, f.frame, StyleKind::Color}; }},
      {"DetachStyle of a text style", [](const auto& f) { return DetachStyle{f.page, f.text, StyleKind::Text}; }},
      {"RemoveInteraction", [](const auto& f) { return RemoveInteraction{f.page, f.panel, 0}; }},
      {"Batch",
       [](const auto& f) {
         Batch batch;
         batch.commands.emplace_back(SetOpacity{f.page, f.path, 0.5F});
         batch.commands.emplace_back(SetName{f.page, f.path, "Renamed"});
         batch.commands.emplace_back(RemoveNode{f.page, f.group});
         return batch;
       }},
      {"Batch in a batch",
       [](const auto& f) {
         // Both batches name the same node, which makes the order of undoing visible. The undo
         // must first go from "Outer" back to "Inner" and then to the first name; run the other
         // way round, it would end on "Inner".
         Batch inner;
         inner.commands.emplace_back(SetOpacity{f.page, f.path, 0.25F});
         inner.commands.emplace_back(SetName{f.page, f.path, "Inner"});
         Batch outer;
         outer.commands.emplace_back(std::move(inner));
         outer.commands.emplace_back(SetName{f.page, f.path, "Outer"});
         return outer;
       }},
  };
}

// Walks each row through edit, undo and redo. Whole documents are compared, so a reversal that
// leaves a stray change anywhere in the document fails too.
TEST(Command, ReversalUndoesAndItsReversalRedoes) {
  const CommandFixture fixture;
  std::set<std::size_t> kinds;
  for (const RoundTrip& trip : round_trips()) {
    SCOPED_TRACE(trip.name);
    Document document = fixture.document;
    Command command = trip.build(fixture);
    // Must be read before the command is moved into `apply`. The variant index stands for the
    // kind, so several rows of one kind, such as the two for SetSize, count once in the set.
    kinds.insert(command.variant().index());
    auto reversal = apply(std::move(command), document);
    ASSERT_TRUE(reversal.has_value()) << reversal.error().message();
    // Without this check, a row whose edit does nothing would pass the comparisons below without
    // proving anything.
    EXPECT_NE(document, fixture.document);
    // Kept as a copy because `document` is edited further; the last step must arrive at exactly
    // this state.
    const Document edited = document;

    // Applying the reversal is the undo, and what it answers is the command that redoes the edit.
    auto redo = apply(std::move(*reversal), document);
    ASSERT_TRUE(redo.has_value()) << redo.error().message();
    EXPECT_EQ(document, fixture.document);

    auto undo_again = apply(std::move(*redo), document);
    ASSERT_TRUE(undo_again.has_value()) << undo_again.error().message();
    EXPECT_EQ(document, edited);
  }
  // The table reaches every kind, so a new kind needs its own row.
  EXPECT_EQ(kinds.size(), std::variant_size_v<Command::Variant>);
}

TEST(Command, CloneIsAnEqualIndependentCommand) {
  const CommandFixture fixture;
  for (const RoundTrip& trip : round_trips()) {
    SCOPED_TRACE(trip.name);
    // Built once and then cloned. A second call to `build` would not do for comparison, since the
    // InsertStyle row draws a fresh style id on each call.
    const Command original = trip.build(fixture);
    Command copy = original.clone();
    EXPECT_EQ(copy, original);
    // Applying the copy consumes it and leaves the original as it was.
    Document document = fixture.document;
    ASSERT_TRUE(apply(std::move(copy), document).has_value());
    const Command again = original.clone();
    EXPECT_EQ(again, original);
  }
}

// ---------------------------------------------------------------------------
// Refusals leave the document as it was

TEST(Command, RefusedBatchRevertsWhatItApplied) {
  const CommandFixture fixture;
  const NodeId missing = NodeId::fresh();
  Document document = fixture.document;
  Batch batch;
  batch.commands.emplace_back(SetOpacity{fixture.page, fixture.path, 0.5F});
  batch.commands.emplace_back(RemoveNode{fixture.page, fixture.group});
  // The first two members succeed before this one is refused, so the opacity and the removed
  // subtree must both be put back. The refusal that comes out is this member's own text, and the
  // SetVisible after it must leave no trace.
  batch.commands.emplace_back(SetName{fixture.page, missing, "Nobody"});
  batch.commands.emplace_back(SetVisible{fixture.page, fixture.path, false});
  const auto refused = apply(std::move(batch), document);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), fmt::format("node NodeId({}) is not in this scene", missing.to_string()));
  EXPECT_EQ(document, fixture.document);
}

// The texts are compared in full, so a change of wording in an error message has to be made here
// as well.
TEST(Command, RefusalsCarryTheirTexts) {
  const CommandFixture fixture;
  const SceneId gone = SceneId::fresh();
  const NodeId nobody = NodeId::fresh();
  const StyleId ghost = StyleId::fresh();
  const std::string nobody_text = fmt::format("node NodeId({}) is not in this scene", nobody.to_string());
  struct Case {
    std::string name;
    // These lambdas capture the fixture and the fresh ids by reference, so the table must not
    // outlive this test body.
    std::function<Command()> build;
    std::string message;
  };
  // The ids `gone`, `nobody` and `ghost` are freshly drawn and belong to nothing in the document.
  // Note which error wins when more than one could apply: SetNodeStyle on a missing scene answers
  // that the node is not in this scene, while SetOpacity on a missing scene names the scene.
  const std::vector<Case> cases{
      {"unknown scene", [&] { return SetOpacity{gone, fixture.path, 0.5F}; },
       fmt::format("scene {} is not in this document", gone.debug())},
      {"reparenting the root", [&] { return ReparentNode{fixture.page, fixture.root, fixture.frame, 0}; },
       "the root node cannot be removed or reparented"},
      {"reparenting below itself", [&] { return ReparentNode{fixture.page, fixture.frame, fixture.group, 0}; },
       fmt::format("node NodeId({}) is an ancestor of NodeId({}); reparenting would create a cycle",
                   fixture.frame.to_string(), fixture.group.to_string())},
      {"reparenting a missing node", [&] { return ReparentNode{fixture.page, nobody, fixture.root, 0}; }, nobody_text},
      {"fill colours on a text", [&] { return SetFillColors{fixture.page, fixture.text, {Rgba{0, 0, 0, 1}}}; },
       "a text node does not store a fill"},
      {"fill colours on a missing node", [&] { return SetFillColors{fixture.page, nobody, {}}; }, nobody_text},
      {"a path payload on a frame", [&] { return RestorePath{fixture.page, fixture.frame, Path{}}; },
       "a frame node does not store shape"},
      {"a shape on a missing node", [&] { return SetShape{fixture.page, nobody, {}}; }, nobody_text},
      {"a node style of an unknown style", [&] { return SetNodeStyle{fixture.page, fixture.path, ghost}; },
       fmt::format("style {} is not in this document", ghost.debug())},
      {"a node style on a missing scene", [&] { return SetNodeStyle{gone, fixture.path, fixture.brand}; },
       fmt::format("node NodeId({}) is not in this scene", fixture.path.to_string())},
      {"a copy drawing its own scene",
       [&] {
         // Prepares a copy of an instance of the card within the page and then redirects it into
         // the card scene itself. The card would then contain an instance of itself, which is why
         // the expected text names the same scene twice.
         PreparedCopy copy = fixture.document.prepare_copy(fixture.page, fixture.instance, fixture.page, fixture.root, 0)
                                 .value();
         copy.scene = fixture.card;
         Node& first = copy.nodes.front();
         // The first copied node and the copy as a whole must name the same new parent, as they
         // did when the copy was prepared.
         first.parent = fixture.card_frame;
         copy.parent = fixture.card_frame;
         return InsertCopy{std::move(copy)};
       },
       fmt::format("instancing scene {} inside {} would create a cycle", fixture.card.debug(), fixture.card.debug())},
      {"an empty turn message on a frame", [&] { return SetTurnMessage{fixture.page, fixture.frame, "t", 0, {}}; },
       "a frame node holds no text of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = fixture.document;
    const auto refused = apply(c.build(), document);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_EQ(document, fixture.document);
  }
}

// ---------------------------------------------------------------------------
// What individual kinds answer

TEST(Command, ReversalsTakeTheKindsTheEditNeeds) {
  const CommandFixture fixture;
  struct Case {
    std::string name;
    std::function<Command()> build;
    // Built from the fixture and not from the edited document, so it holds the values from before
    // the edit.
    std::function<Command()> expected;
  };
  // A reversal need not be of the kind that was applied. Resizing a path answers its whole former
  // payload, while a frame only needs its old 100 by 80. An edit with nothing to change answers
  // itself. For the missing turn "t9" the place 9 comes back as 1, the length of the note's
  // one-message thread.
  const std::vector<Case> cases{
      {"a resized path restores its payload", [&] { return SetSize{fixture.page, fixture.path, 40, 40}; },
       [&] { return RestorePath{fixture.page, fixture.path, *fixture.node(fixture.path).data.get_if<Path>()}; }},
      {"a resized frame restores its size", [&] { return SetSize{fixture.page, fixture.frame, 1, 2}; },
       [&] { return SetSize{fixture.page, fixture.frame, 100, 80}; }},
      {"clearing an empty slot answers itself", [&] { return ClearNodeStyle{fixture.page, fixture.path, StyleKind::Color}; },
       [&] { return ClearNodeStyle{fixture.page, fixture.path, StyleKind::Color}; }},
      {"clearing an unset override answers itself",
       [&] { return ClearOverride{fixture.page, fixture.instance, {fixture.card_frame}, OverrideKey::Fill}; },
       [&] { return ClearOverride{fixture.page, fixture.instance, {fixture.card_frame}, OverrideKey::Fill}; }},
      {"a new override key answers its clearing",
       [&] {
         return SetOverride{fixture.page, fixture.instance, {fixture.card_frame}, OverrideValue{OverrideValue::Text{"x"}}};
       },
       [&] { return ClearOverride{fixture.page, fixture.instance, {fixture.card_frame}, OverrideKey::Text}; }},
      {"constraints without a position leave it",
       [&] { return SetConstraints{fixture.page, fixture.path, Constraints{Anchor::End, Anchor::End}, {}}; },
       [&] { return SetConstraints{fixture.page, fixture.path, Constraints{}, {}}; }},
      {"a colour style on a text binds the text colour",
       [&] { return SetNodeStyle{fixture.page, fixture.text, fixture.unused}; },
       [&] { return ClearNodeStyle{fixture.page, fixture.text, StyleKind::TextColor}; }},
      {"a colour style on a frame binds its fill",
       [&] { return SetNodeStyle{fixture.page, fixture.panel, fixture.unused}; },
       [&] { return ClearNodeStyle{fixture.page, fixture.panel, StyleKind::Color}; }},
      {"an empty batch", [&] { return Batch{}; }, [&] { return Batch{}; }},
      {"deleting a turn that has no message",
       [&] { return SetTurnMessage{fixture.page, fixture.note, "t9", 9, {}}; },
       [&] { return SetTurnMessage{fixture.page, fixture.note, "t9", 1, {}}; }},
      {"detaching an unbound slot only clears it", [&] { return DetachStyle{fixture.page, fixture.path, StyleKind::Color}; },
       [&] {
         // The slot holds no style, so there is no value of the node's own to put back and the
         // batch has a single member.
         Batch batch;
         batch.commands.emplace_back(ClearNodeStyle{fixture.page, fixture.path, StyleKind::Color});
         return batch;
       }},
      {"detaching a colour style restores the fill first",
       [&] { return DetachStyle{fixture.page, fixture.frame, StyleKind::Color}; },
       [&] {
         // The frame's own fill is white although a style is bound to it. The undo needs both
         // parts, first the fill and then the reference, and batch equality depends on that order.
         Batch batch;
         batch.commands.emplace_back(SetFill{fixture.page, fixture.frame, Paint::one(Rgba{1, 1, 1, 1})});
         batch.commands.emplace_back(SetNodeStyleAt{fixture.page, fixture.frame, StyleKind::Color, fixture.brand});
         return batch;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = fixture.document;
    const auto reversal = apply(c.build(), document);
    ASSERT_TRUE(reversal.has_value()) << reversal.error().message();
    EXPECT_EQ(*reversal, c.expected());
  }
}

// Colour number n takes the place of paint number n as an enabled solid paint. Paints beyond the
// last colour stay, and colours beyond the last paint are appended. An empty list is the
// exception: it empties the fill instead of keeping all three paints.
TEST(Command, FillColoursReplaceLeadingPaints) {
  const CommandFixture fixture;
  // The disabled paint tells the two outcomes apart. With one colour it is kept and stays
  // disabled; with two it is replaced by an enabled white.
  const Paint green_off{Paint::Solid{Rgba{0, 1, 0, 1}, false}};
  const Paint blue{Paint::Solid{Rgba{0, 0, 1, 1}, true}};
  const Rgba grey{0.5F, 0.5F, 0.5F, 1};
  const Rgba white{1, 1, 1, 1};
  const Paint grey_paint{Paint::Solid{grey, true}};
  const Paint white_paint{Paint::Solid{white, true}};
  struct Case {
    std::string name;
    std::vector<Rgba> colors;
    std::vector<Paint> fill;
  };
  // The path holds red, a disabled green and blue.
  const std::vector<Case> cases{
      {"no colours empty the fill", {}, {}},
      {"two colours over three paints", {grey, white}, {grey_paint, white_paint, blue}},
      {"four colours over three paints", {grey, white, grey, white}, {grey_paint, white_paint, grey_paint, white_paint}},
      {"one colour keeps the rest", {white}, {white_paint, green_off, blue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document document = fixture.document;
    ASSERT_TRUE(apply(SetFillColors{fixture.page, fixture.path, c.colors}, document).has_value());
    EXPECT_EQ(document.scene(fixture.page)->node(fixture.path)->data.get_if<Path>()->fill, c.fill);
  }
}

// The frame's fill comes from a bound style. Setting colours must drop that reference, or the new
// fill would not be the one in effect, and one undo must bring back both the reference and the
// frame's own fill.
TEST(Command, FillColoursStartFromTheDetachedStyle) {
  const CommandFixture fixture;
  Document document = fixture.document;
  const Rgba teal{0, 0.5F, 0.5F, 1};
  auto reversal = apply(SetFillColors{fixture.page, fixture.frame, {teal}}, document);
  ASSERT_TRUE(reversal.has_value());
  // Refers into `document`, so it is only read before the reversal edits that document again.
  const Node& frame = *document.scene(fixture.page)->node(fixture.frame);
  EXPECT_EQ(frame.styles.get(StyleKind::Color), std::nullopt);
  EXPECT_EQ(frame.data.get_if<Frame>()->fill, Paint::one(teal));

  ASSERT_TRUE(apply(std::move(*reversal), document).has_value());
  EXPECT_EQ(document, fixture.document);
}

// The thread starts as t1. Place 1000 lies past its end, so "t2" is appended, giving t1, t2; place
// 0 then puts "t0" in front, giving t0, t1, t2. The messages are built without a turn, so the
// turns checked below come from the commands.
TEST(Command, TurnMessagesGoToTheirPlace) {
  const CommandFixture fixture;
  CommentMessage later;
  later.text = "Later";
  CommentMessage earlier;
  earlier.text = "Earlier";
  Document document = fixture.document;
  ASSERT_TRUE(apply(SetTurnMessage{fixture.page, fixture.note, "t2", 1000, later}, document).has_value());
  ASSERT_TRUE(apply(SetTurnMessage{fixture.page, fixture.note, "t0", 0, earlier}, document).has_value());
  const auto& thread = document.scene(fixture.page)->node(fixture.note)->data.get_if<Note>()->thread;
  ASSERT_EQ(thread.size(), 3U);
  EXPECT_EQ(thread[0].text, "Earlier");
  EXPECT_EQ(thread[0].turn, "t0");
  EXPECT_EQ(thread[1].turn, "t1");
  EXPECT_EQ(thread[2].text, "Later");
  EXPECT_EQ(thread[2].turn, "t2");
}

// ---------------------------------------------------------------------------
// Commands built from node scaling and theme application

TEST(Command, ThemeApplicationIsOneBatchOfStyleEdits) {
  const CommandFixture fixture;
  // Brand already has this red in the fixture, so applying the theme has nothing to do and must
  // answer an empty list, not an edit that changes nothing.
  const Theme same{"Same", Theme::current_version, {ThemeStyle{"Brand", color_value(Rgba{1, 0, 0, 1})}}};
  const auto nothing = themes::application(same, fixture.document);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->empty());

  // Styles are matched by name. Brand exists with another value and becomes a SetStyleValue on its
  // present id; Accent is unknown and becomes an InsertStyle.
  const Theme fresh{"Fresh",
                    Theme::current_version,
                    {ThemeStyle{"Brand", color_value(Rgba{0, 0, 1, 1})}, ThemeStyle{"Accent", color_value(Rgba{0, 1, 0, 1})}}};
  auto commands = themes::application(fresh, fixture.document);
  ASSERT_TRUE(commands.has_value());
  Batch batch{std::move(*commands)};
  ASSERT_EQ(batch.commands.size(), 2U);
  EXPECT_EQ(batch.commands[0], Command(SetStyleValue{fixture.brand, color_value(Rgba{0, 0, 1, 1})}));
  // Points into `batch`, so it must not be used once the batch has been moved into `apply`.
  const auto* insert = batch.commands[1].get_if<InsertStyle>();
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->style->name, "Accent");
  // The inserted style needs an id that the document does not use yet.
  EXPECT_EQ(fixture.document.style(insert->style->id), nullptr);

  Document document = fixture.document;
  auto reversal = apply(std::move(batch), document);
  ASSERT_TRUE(reversal.has_value());
  // Only Accent adds a style, because Brand is edited in place. A single reversal then takes back
  // both edits.
  EXPECT_EQ(document.styles().size(), fixture.document.styles().size() + 1);
  ASSERT_TRUE(apply(std::move(*reversal), document).has_value());
  EXPECT_EQ(document, fixture.document);
}

// Scaling is refused for a scene root, and the text reaches the caller as the scaling code words
// it, with nothing put around it.
TEST(Command, ScalingRefusalsComeBackUnchanged) {
  const CommandFixture fixture;
  Document document = fixture.document;
  const auto refused = apply(ScaleNodes{fixture.page, {fixture.root}, 2, 2, 0, 0}, document);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            fmt::format("scale_nodes: scene root {} cannot be scaled", fixture.root.to_string()));
  EXPECT_EQ(document, fixture.document);
}

}  // namespace
}  // namespace florn::domain::command
