/*
 * Checks that panel intents and paint edits turn into the expected protocol commands, by comparing
 * encoded text. Each of the two tests holds a table of named rows: an input and the command it
 * should give. A loop passes the input to `command_for` or `paint_command`, encodes the result and
 * the expected command through the same helper, and compares the two strings. The rows are
 * independent and share no state, so a new mapping needs only a new row.
 */
#include "editor/bands/command_for.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::window::bands {
namespace FLORN_UNIT {
namespace {

using C = protocol::Command;
using I = ui::Intent;
using P = protocol::Property;

// Gives both sides of a comparison one printable form, so a failure shows the two command texts
// and the commands need no equality operator. An empty optional becomes a fixed marker rather than
// an empty string. A row that expects no command therefore fails with the text of the command that
// came back instead.
std::string encoded(const std::optional<C>& command) { return command ? command->encode() : "<none>"; }

// Rows come in groups that pair accepted numbers with one just outside the range: shape 4 is a
// line and shape 5 gives nothing, padding side 3 is left, 4 is all sides and 5 gives nothing. Keep
// such a refusing row when a range grows, moving it to the new first unused number, since it pins
// where the mapping stops.
TEST(CommandFor, PanelIntentsBecomeTheirCommands) {
  struct Case {
    const char* name;
    // The numbers are positional, and some are codes. In `SetConstraints`, 5 means unchanged: {5,
    // 2} sets only the vertical anchor, {1, 5} only the horizontal one, {0, 4} both, and {5, 5}
    // leaves nothing to send. In `SetSizeBound`, the third number picks width or height and the
    // fourth minimum or maximum, so {true, 300, 0, 1} is a maximum width of 300; with false first,
    // the bound is cleared and its value dropped.
    ui::Intent intent;
    // Empty when the intent must give no command, either because the host carries it out, as with
    // the project menu, or because the values have no command, as with a position that names both
    // axes.
    std::optional<C> command;
  };
  // Takes the enumerator and wraps it in `protocol::Tool` here, so that the tool rows can name
  // just the tool.
  const auto tool = [](protocol::Tool::Value value) { return C{C::SelectTool{protocol::Tool(value)}}; };
  // Most panel edits are a `SetProperty` around one property, so the rows spell out only the
  // property. The value is taken by copy and moved on into the command.
  const auto property = [](P value) { return C{C::SetProperty{std::move(value)}}; };
  // Effect rows pack two numbers into the first field: 2 * 256 + 4 is 516, parameter 2 above a low
  // byte of 4, and gives the blur; parameter 7 gives colour channel 3, 8 the radius, and 9
  // nothing. For paint lists, a first field of 0 means the fills, selector -1, while 1 means the
  // stroke whose index follows. Stroke 2^31 is 2147483648, one more than the signed 32-bit
  // selector can hold, so it must be refused rather than wrap to a negative selector.
  const std::vector<Case> cases = {
      {"tool button 0", I::SetTool{0}, tool(protocol::Tool::Select)},
      {"tool button 1 (image)", I::SetTool{1}, std::nullopt},
      {"tool button 2", I::SetTool{2}, tool(protocol::Tool::Comment)},
      {"tool button 3", I::SetTool{3}, tool(protocol::Tool::Rectangle)},
      {"tool button 4", I::SetTool{4}, tool(protocol::Tool::Frame)},
      {"tool button 5", I::SetTool{5}, tool(protocol::Tool::Text)},
      {"tool button 6", I::SetTool{6}, tool(protocol::Tool::Pen)},
      {"tool button 7", I::SetTool{7}, std::nullopt},
      {"shape 0", I::SetShapeTool{0}, tool(protocol::Tool::Rectangle)},
      {"shape 4", I::ChooseShape{4}, tool(protocol::Tool::Line)},
      {"shape 5", I::ChooseShape{5}, std::nullopt},
      {"image button", I::PlaceImage{}, tool(protocol::Tool::Image)},
      {"move flyout", I::ChooseMoveTool{}, tool(protocol::Tool::Select)},
      {"scale flyout", I::ChooseScaleTool{}, tool(protocol::Tool::Scale)},
      {"settings", I::OpenSettings{}, C{C::Settings{}}},
      {"close settings", I::CloseSettings{}, C{C::CloseSettings{}}},
      {"scene row", I::SelectScene{0, 3}, C{C::Scene{3}}},
      {"constraints unchanged", I::SetConstraints{5, 5}, std::nullopt},
      {"constraint vertical", I::SetConstraints{5, 2}, property(P::ConstraintVertical{domain::Anchor::Center})},
      {"constraint horizontal", I::SetConstraints{1, 5}, property(P::ConstraintHorizontal{domain::Anchor::End})},
      {"constraint point", I::SetConstraints{0, 4},
       property(P::ConstraintPoint{domain::Anchor::Start, domain::Anchor::Scale})},
      {"position x", I::SetPosition{12.5F, std::nullopt}, C{C::Field{C::FrameField::X, 12.5F}}},
      {"position y", I::SetPosition{std::nullopt, -3.0F}, C{C::Field{C::FrameField::Y, -3.0F}}},
      {"position both", I::SetPosition{1.0F, 2.0F}, std::nullopt},
      {"position neither", I::SetPosition{}, std::nullopt},
      {"size height", I::SetSize{std::nullopt, 40.0F}, C{C::Field{C::FrameField::H, 40.0F}}},
      {"opacity", I::SetOpacity{0.25F}, property(P::Opacity{0.25F})},
      {"rotation", I::SetRotation{30.0F}, property(P::Rotation{30.0F})},
      {"visible", I::SetVisible{false}, property(P::Visible{false})},
      {"locked", I::SetLocked{true}, property(P::Locked{true})},
      {"corner 3", I::SetCornerRadius{true, 3, 6.0F}, property(P::RadiusBottomLeft{6.0F})},
      {"corner 4", I::SetCornerRadius{true, 4, 6.0F}, std::nullopt},
      {"one radius", I::SetCornerRadius{false, 0, 2.0F}, property(P::CornerRadius{2.0F, 2.0F, 2.0F, 2.0F})},
      {"align bottom", I::Align{5}, C{C::Align{domain::Align::Bottom}}},
      {"distribute vertically", I::Distribute{1}, C{C::Distribute{domain::Distribute::Vertically}}},
      {"gesture begin", I::BeginGesture{}, C{C::BeginGesture{}}},
      {"zoom to fit", I::ZoomToFit{}, C{C::ZoomFit{}}},
      {"dismiss thread", I::DismissThread{}, C{C::ThreadPanel{false}}},
      {"zoom to selection", I::ZoomToSelection{}, C{C::ZoomSelection{}}},
      {"zoom 100", I::ZoomToActualSize{}, C{C::Zoom100{}}},
      {"proportional height", I::SetProportionalSize{1, 80.0F}, property(P::ProportionalHeight{80.0F})},
      {"max width set", I::SetSizeBound{true, 300.0F, 0, 1}, property(P::MaxWidth{300.0F})},
      {"min height cleared", I::SetSizeBound{false, 12.0F, 1, 0}, property(P::MinHeight{std::nullopt})},
      {"height hugs", I::SetSizingMode{1, 2}, property(P::HeightMode{domain::SizingMode::Hug})},
      {"sizing mode 3", I::SetSizingMode{0, 3}, std::nullopt},
      {"auto layout on", I::SetAutoLayout{2, 1, 0.0F}, property(P::AutoLayout{true})},
      {"layout vertical", I::SetAutoLayout{3, 1, 0.0F},
       property(P::LayoutDirection{domain::LayoutDirection::Vertical})},
      {"layout gap", I::SetAutoLayout{5, 0, 8.0F}, property(P::LayoutGap{8.0F})},
      {"padding all", I::SetAutoLayout{6, 4, 12.0F}, property(P::LayoutPadding{12.0F})},
      {"padding left", I::SetAutoLayout{6, 3, 2.0F}, property(P::PaddingLeft{2.0F})},
      {"padding side 5", I::SetAutoLayout{6, 5, 2.0F}, std::nullopt},
      {"space between", I::SetAutoLayout{7, 3, 0.0F},
       property(P::LayoutPrimaryAlign{domain::PrimaryAlign::SpaceBetween})},
      {"cross stretch", I::SetAutoLayout{8, 3, 0.0F}, property(P::LayoutCrossAlign{domain::CrossAlign::Stretch})},
      {"text size", I::SetTextStyle{2, 18.0F}, property(P::TextSize{18.0F})},
      {"paragraph spacing", I::SetTextStyle{6, 4.0F}, property(P::TextParagraphSpacing{4.0F})},
      {"text sub-kind 3", I::SetTextStyle{3, 4.0F}, std::nullopt},
      {"text bold", I::SetTextOption{0, "", 6}, property(P::TextWeight{domain::FontWeight::Bold})},
      {"line height by word", I::SetTextOption{2, "multiple", 1},
       property(P::TextLineHeightMode{protocol::LineHeightMode::Multiple})},
      {"unknown line height word", I::SetTextOption{2, "double", 1}, std::nullopt},
      {"truncate ellipsis", I::SetTextOption{6, "", 2}, property(P::TextTruncate{domain::TextTruncate::Ellipsis})},
      {"justify", I::SetTextOption{3, "", 3}, property(P::TextAlign{domain::TextAlign::Justify})},
      {"add fill", I::AddFill{2}, property(P::PaintAdd{-1})},
      {"add stroke", I::AddStroke{0}, property(P::StrokeAdd{1.0F})},
      {"add effect", I::AddEffect{domain::Effect{domain::Effect::LayerBlur{4.0F, true}}},
       property(P::EffectAdd{protocol::EffectKind::LayerBlur})},
      {"stroke width", I::EditStroke{11, 3.0F, {}, 1}, property(P::StrokeWidth{1, 3.0F})},
      {"stroke outside", I::EditStroke{12, 2.0F, {}, 0},
       property(P::StrokeAlignment{0, domain::StrokeAlignment::Outside})},
      {"stroke round join", I::EditStroke{14, 1.0F, {}, 0}, property(P::StrokeJoin{0, domain::StrokeJoin::Round})},
      {"stroke cap 3", I::EditStroke{13, 3.0F, {}, 0}, std::nullopt},
      {"dashes", I::EditStroke{15, 0.0F, {4.0F, 2.0F}, 1}, C{C::SelectionDashes{1, {4.0F, 2.0F}}}},
      {"dash offset", I::EditStroke{16, 1.5F, {}, 0}, property(P::StrokeDashOffset{0, 1.5F})},
      {"effect off", I::EditEffect{1, 0.0F, 2}, property(P::EffectEnabled{2, false})},
      {"effect remove", I::EditEffect{2, 0.0F, 1}, property(P::EffectRemove{1})},
      {"effect blur", I::EditEffect{2 * 256 + 4, 6.0F, 0}, property(P::EffectBlur{0, 6.0F})},
      {"effect alpha", I::EditEffect{7 * 256 + 4, 0.5F, 0}, property(P::EffectColor{0, 3, 0.5F})},
      {"effect radius", I::EditEffect{8 * 256 + 4, 3.0F, 1}, property(P::EffectRadius{1, 3.0F})},
      {"effect parameter 9", I::EditEffect{9 * 256 + 4, 3.0F, 1}, std::nullopt},
      {"effect kind (the host's)", I::EditEffect{0, 2.0F, 0}, std::nullopt},
      {"fill paint off", I::EditPaintList{0, ui::PaintListAction::SetEnabled, false, 0.0F, 0, 1},
       property(P::PaintEnabled{-1, 1, false})},
      {"stroke paint opacity", I::EditPaintList{1, ui::PaintListAction::Opacity, false, 0.5F, 2, 0},
       property(P::PaintOpacity{2, 0, 0.5F})},
      {"stroke 2^31 paint", I::EditPaintList{1, ui::PaintListAction::Remove, false, 0.0F, 1ULL << 31U, 0},
       std::nullopt},
      {"fills reordered", I::ReorderFills{0, 2}, property(P::PaintMove{-1, 0, 2})},
      {"strokes reordered", I::ReorderStrokes{1, 0}, property(P::StrokeMove{1, 0})},
      {"effects reordered", I::ReorderEffects{0, 1}, property(P::EffectMove{0, 1})},
      {"interaction hover", I::EditInteraction{0, 1, 0, 2},
       C{C::SelectionInteraction{2, protocol::InteractionPatch{domain::TriggerKind::Hover}}}},
      {"interaction 250 ms", I::EditInteraction{3, 250, 0, 0},
       C{C::SelectionInteraction{0, protocol::InteractionPatch{{}, {}, {}, 250U}}}},
      {"interaction 10001 ms", I::EditInteraction{3, 10001, 0, 0}, std::nullopt},
      {"interaction target", I::EditInteraction{2, 3, 0, 1},
       C{C::SelectionInteraction{1, protocol::InteractionPatch{{}, {}, {}, {}, 3U}}}},
      {"interaction added", I::EditInteraction{8, 0, 0, 4}, C{C::SelectionInteractionAdd{}}},
      {"interaction removed", I::EditInteraction{9, 0, 0, 1}, C{C::SelectionInteractionRemove{1}}},
      {"interaction direction", I::EditInteraction{6, 1, 0, 1}, std::nullopt},
      {"a menu", I::OpenProjectMenu{}, std::nullopt},
      {"a layer eye (the host's)", I::SetLayerVisible{0, {}, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure message; without it, a failure in this shared loop would
    // not say which intent broke.
    SCOPED_TRACE(c.name);
    // `EXPECT_EQ` lets the loop go on after a mismatch, so one run reports all the broken rows.
    EXPECT_EQ(encoded(command_for(c.intent)), encoded(c.command));
  }
}

// Selector -1 and paint index 2 differ, so swapping them would change the encoded text. The add
// row expects only the selector, because a new paint has no index yet, while a new value and an
// image fit have selection commands of their own instead of a property.
TEST(PaintCommand, EachPaintEditBecomesItsCommandOnTheNamedList) {
  const auto property = [](P value) { return C{C::SetProperty{std::move(value)}}; };
  // Used as both the input and the expected paint, so the value row passes only if the paint comes
  // through with the same encoding.
  const domain::Paint red{domain::Paint::Solid{domain::Rgba{1, 0, 0, 1}, true}};
  struct Case {
    const char* name;
    PaintEdit edit;
    // Not optional, unlike in the intent table: the rows here cover the seven alternatives of
    // `PaintEdit`, and each has a command.
    C command;
  };
  const std::vector<Case> cases = {
      {"value", {PaintEdit::Value{red}}, C{C::SelectionPaint{-1, 2, red}}},
      {"enabled", {PaintEdit::Enabled{false}}, property(P::PaintEnabled{-1, 2, false})},
      {"opacity", {PaintEdit::Opacity{0.5F}}, property(P::PaintOpacity{-1, 2, 0.5F})},
      {"fit", {PaintEdit::Fit{domain::ImageFit::Fit}}, C{C::SelectionPaintFit{-1, 2, domain::ImageFit::Fit}}},
      {"move", {PaintEdit::Move{2, 0}}, property(P::PaintMove{-1, 2, 0})},
      {"remove", {PaintEdit::Remove{}}, property(P::PaintRemove{-1, 2})},
      {"add", {PaintEdit::Add{}}, property(P::PaintAdd{-1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoded(paint_command(-1, 2, c.edit)), encoded(c.command));
  }
  // A selector of 0 or more names a stroke's paints; 3 must reach the command unchanged, with
  // paint index 0.
  EXPECT_EQ(encoded(paint_command(3, 0, {PaintEdit::Remove{}})), encoded(property(P::PaintRemove{3, 0})));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::bands
