/*
 * Turns a UI intent into at most one protocol command. command_for tests the intent's kind and
 * hands its data to a small mapper, which turns the numbers it carries into typed enums, fields or
 * properties and wraps the result as a command. An empty result covers both a kind with no mapping
 * here and a number outside its range, so a caller cannot tell the two apart. Paint edits on fills
 * and strokes share paint_command, which callers can also use directly with a selector they
 * already hold. Nothing here keeps state between calls.
 */
#include "editor/bands/command_for.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "protocol/wire/style_fields.hpp"

namespace florn::renderer::window::bands {

namespace {

using C = protocol::Command;
using P = protocol::Property;
using I = ui::Intent;

// Wraps one property value as a SetProperty command. Callers pass the concrete property struct,
// which converts to the variant parameter and is then moved into place.
C property(P::Variant value) { return C{C::SetProperty{P{std::move(value)}}}; }

C tool(protocol::Tool::Value value) { return C{C::SelectTool{protocol::Tool(value)}}; }

// The top bar's buttons by number: 0 select, 2 comment, 3 rectangle,
// 4 frame, 5 text, 6 pen; 1 (the image button) asks for its panel instead.
std::optional<C> tool_button(std::uint8_t button) {
  // Button 1 has no case and lands in the default with the unknown numbers, so it gives no command
  // here. The image tool is reached through PlaceImage in command_for.
  switch (button) {
    case 0: return tool(protocol::Tool::Select);
    case 2: return tool(protocol::Tool::Comment);
    case 3: return tool(protocol::Tool::Rectangle);
    case 4: return tool(protocol::Tool::Frame);
    case 5: return tool(protocol::Tool::Text);
    case 6: return tool(protocol::Tool::Pen);
    default: return std::nullopt;
  }
}

// The shape flyout's choices: rectangle, ellipse, polygon, star, line.
std::optional<C> shape_choice(std::uint8_t shape) {
  switch (shape) {
    case 0: return tool(protocol::Tool::Rectangle);
    case 1: return tool(protocol::Tool::Ellipse);
    case 2: return tool(protocol::Tool::Polygon);
    case 3: return tool(protocol::Tool::Star);
    case 4: return tool(protocol::Tool::Line);
    default: return std::nullopt;
  }
}

// A constraint byte as the inspector sends it; 5 (and anything past the
// anchors) leaves the axis unchanged.
std::optional<domain::Anchor> anchor_of(std::uint8_t code) {
  // An empty result means "leave this axis alone" rather than an error; constraints relies on that
  // to decide which property to send.
  switch (code) {
    case 0: return domain::Anchor::Start;
    case 1: return domain::Anchor::End;
    case 2: return domain::Anchor::Center;
    case 3: return domain::Anchor::Stretch;
    case 4: return domain::Anchor::Scale;
    default: return std::nullopt;
  }
}

// One intent may change either axis or both, but only one command can be returned, so a change to
// both needs the combined ConstraintPoint. For example, horizontal 3 with vertical 5 gives
// ConstraintHorizontal with Stretch, and 5 with 5 gives no command.
std::optional<C> constraints(const I::SetConstraints& c) {
  const std::optional<domain::Anchor> h = anchor_of(c.horizontal);
  const std::optional<domain::Anchor> v = anchor_of(c.vertical);
  if (h && v) return property(P::ConstraintPoint{*h, *v});
  if (h) return property(P::ConstraintHorizontal{*h});
  if (v) return property(P::ConstraintVertical{*v});
  return std::nullopt;
}

// Without per_corner the corner number is ignored and the one value is repeated for all four
// corners. With it, corners count clockwise from the top left, and a number above 3 gives no
// command.
std::optional<C> corner_radius(const I::SetCornerRadius& r) {
  if (!r.per_corner) return property(P::CornerRadius{r.value, r.value, r.value, r.value});
  switch (r.corner) {
    case 0: return property(P::RadiusTopLeft{r.value});
    case 1: return property(P::RadiusTopRight{r.value});
    case 2: return property(P::RadiusBottomRight{r.value});
    case 3: return property(P::RadiusBottomLeft{r.value});
    default: return std::nullopt;
  }
}

// Exactly one of the pair set: that field with its value; both or neither
// give none.
std::optional<C> field(const std::optional<float>& first, const std::optional<float>& second, C::FrameField first_field,
                       C::FrameField second_field) {
  // A command carries a single frame field, so a pair with both values set cannot be expressed and
  // is refused just like an empty pair. Past this test exactly one is set, which makes the
  // dereference of second below valid.
  if (first.has_value() == second.has_value()) return std::nullopt;
  if (first) return C{C::Field{first_field, *first}};
  return C{C::Field{second_field, *second}};
}

// Edges 0 to 2 align along the horizontal axis and 3 to 5 along the vertical one; a higher number
// gives none.
std::optional<domain::Align> align_of(std::uint8_t edge) {
  switch (edge) {
    case 0: return domain::Align::Left;
    case 1: return domain::Align::HorizontalCenter;
    case 2: return domain::Align::Right;
    case 3: return domain::Align::Top;
    case 4: return domain::Align::VerticalCenter;
    case 5: return domain::Align::Bottom;
    default: return std::nullopt;
  }
}


// A byte of a menu choice as one of `count` enum values in their order.
template <typename E>
std::optional<E> choice(std::uint64_t value, std::uint64_t count) {
  // The comparison is made on the full 64-bit value before the cast, so a large number cannot wrap
  // round to a valid choice. With a count of 3, values 0 to 2 pass and 3 is refused. The cast
  // relies on the enum's values running from 0 without gaps, so the count given by a caller must
  // change along with its enum.
  if (value >= count) return std::nullopt;
  return static_cast<E>(value);
}

// The property `Made` holding choice `value` of `count` values of `E`.
template <typename Made, typename E>
std::optional<C> chosen_property(std::uint64_t value, std::uint64_t count) {
  // Made has to be named by the caller because it appears only in the result; the enum type E
  // likewise cannot be deduced from the two integers.
  const std::optional<E> made = choice<E>(value, count);
  if (!made) return std::nullopt;
  return property(Made{*made});
}

// A float a menu choice carries (stroke alignment, cap and join) as a byte.
std::optional<std::uint8_t> float_choice(float value) {
  // The order of the tests matters. The negated comparison also rejects NaN, and the range test
  // comes before the cast to int, which is undefined for a float that does not fit. The last test
  // refuses fractions: 2.5 becomes 2, which differs from 2.5, while 2.0 passes and gives 2.
  if (!(value >= 0.0F) || value > 255.0F || value != static_cast<float>(static_cast<int>(value))) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// A bound that is not present still produces a command, carrying an empty optional, so removing a
// bound differs from sending nothing. The value field is read only when present is set. Axis 0 is
// width and any other is height; bound 0 is the minimum and any other the maximum.
std::optional<C> size_bound(const I::SetSizeBound& b) {
  const std::optional<float> value = b.present ? std::optional<float>(b.value) : std::nullopt;
  if (b.axis == 0) return b.bound == 0 ? property(P::MinWidth{value}) : property(P::MaxWidth{value});
  return b.bound == 0 ? property(P::MinHeight{value}) : property(P::MaxHeight{value});
}

std::optional<C> sizing_mode(const I::SetSizingMode& m) {
  // Both axes accept the same three modes, 0 to 2; a higher mode gives no command.
  if (m.axis == 0) return chosen_property<P::WidthMode, domain::SizingMode>(m.mode, 3);
  return chosen_property<P::HeightMode, domain::SizingMode>(m.mode, 3);
}

// Selector 2 enabled, 3 direction, 4 wrap, 5 gap, 6 padding (data 0 to 3 one
// side, 4 all sides), 7 primary and 8 cross alignment.
std::optional<C> auto_layout(const I::SetAutoLayout& a) {
  // The selector decides which member is read: data holds flags, menu choices and the padding
  // side, while value holds the gap and padding amounts. Selector 6 with data 3 and value 12 gives
  // PaddingLeft of 12.
  switch (a.selector) {
    case 2: return property(P::AutoLayout{a.data != 0});
    case 3: return chosen_property<P::LayoutDirection, domain::LayoutDirection>(a.data, 2);
    case 4: return property(P::LayoutWrap{a.data != 0});
    case 5: return property(P::LayoutGap{a.value});
    case 6:
      switch (a.data) {
        case 0: return property(P::PaddingTop{a.value});
        case 1: return property(P::PaddingRight{a.value});
        case 2: return property(P::PaddingBottom{a.value});
        case 3: return property(P::PaddingLeft{a.value});
        case 4: return property(P::LayoutPadding{a.value});
        default: return std::nullopt;
      }
    case 7: return chosen_property<P::LayoutPrimaryAlign, domain::PrimaryAlign>(a.data, 4);
    case 8: return chosen_property<P::LayoutCrossAlign, domain::CrossAlign>(a.data, 4);
    default: return std::nullopt;
  }
}

// Sub-kinds 2 size, 4 line height, 5 letter spacing, 6 paragraph spacing.
std::optional<C> text_style(const I::SetTextStyle& t) {
  // The values are passed on as they come, with no range test at this point.
  switch (t.sub_kind) {
    case 2: return property(P::TextSize{t.value});
    case 4: return property(P::TextLineHeightValue{t.value});
    case 5: return property(P::TextLetterSpacing{t.value});
    case 6: return property(P::TextParagraphSpacing{t.value});
    default: return std::nullopt;
  }
}

// Properties 0 weight, 1 style, 2 line-height mode (by its word), 3 align,
// 4 vertical align, 5 resize, 6 truncation.
std::optional<C> text_option(const I::SetTextOption& t) {
  switch (t.property) {
    case 0: return chosen_property<P::TextWeight, domain::FontWeight>(t.value, 9);
    case 1: return chosen_property<P::TextStyle, domain::FontStyle>(t.value, 2);
    case 2:
      // This is the one option read from key instead of value; a word the wire helper does not
      // recognise gives no command.
      if (const auto mode = protocol::line_height_mode_from_wire(t.key)) return property(P::TextLineHeightMode{*mode});
      return std::nullopt;
    case 3: return chosen_property<P::TextAlign, domain::TextAlign>(t.value, 4);
    case 4: return chosen_property<P::TextVerticalAlign, domain::TextVerticalAlign>(t.value, 3);
    case 5: return chosen_property<P::TextResize, domain::TextResize>(t.value, 3);
    case 6: return chosen_property<P::TextTruncate, domain::TextTruncate>(t.value, 3);
    default: return std::nullopt;
  }
}

// Sub-kinds 11 width, 12 alignment, 13 cap, 14 join, 15 dashes, 16 dash
// offset of stroke `index`.
std::optional<C> stroke_edit(const I::EditStroke& s) {
  // Alignment, cap and join each have three choices, carried as a float.
  const std::optional<std::uint8_t> byte = float_choice(s.value);
  // Worked out once for the three menu cases. The byte is tested for presence first, so the cases
  // below may dereference it once menu_choice holds. Width and dash offset ignore it: a width of
  // 2.5 leaves byte empty yet is still sent.
  const bool menu_choice = byte && *byte <= 2;
  switch (s.sub_kind) {
    case 11: return property(P::StrokeWidth{s.index, s.value});
    case 12:
      if (!menu_choice) return std::nullopt;
      return property(P::StrokeAlignment{s.index, static_cast<domain::StrokeAlignment>(*byte)});
    case 13:
      if (!menu_choice) return std::nullopt;
      return property(P::StrokeCap{s.index, static_cast<domain::StrokeCap>(*byte)});
    case 14:
      if (!menu_choice) return std::nullopt;
      return property(P::StrokeJoin{s.index, static_cast<domain::StrokeJoin>(*byte)});
    // Dashes are the one edit that takes its data from list, and they travel as a selection
    // command of their own rather than as a property.
    case 15: return C{C::SelectionDashes{s.index, s.list}};
    case 16: return property(P::StrokeDashOffset{s.index, s.value});
    default: return std::nullopt;
  }
}

// Effect number fields: (parameter × 256) + 4 with 0 offset x, 1 offset y,
// 2 blur, 3 spread, 4 to 7 the colour's channels, 8 radius; 1 sets the
// enabled flag, 2 removes. A kind choice (0) and the colour swatch (3) need
// the window.
std::optional<C> effect_edit(const I::EditEffect& e) {
  // Actions 1 and 2 are compared as whole numbers, before the low byte is split off. An action of
  // 257, whose low byte is also 1, therefore does not toggle the effect and is refused by the mask
  // test below.
  if (e.action == 1) return property(P::EffectEnabled{e.index, e.value != 0.0F});
  if (e.action == 2) return property(P::EffectRemove{e.index});
  if ((e.action & 0xFFU) != 4U) return std::nullopt;
  // The bits above the low byte hold the parameter. For example, 1540 is 6 × 256 + 4, so the low
  // byte passes as 4 and the parameter is 6.
  const std::uint32_t parameter = e.action >> 8U;
  switch (parameter) {
    case 0: return property(P::EffectOffsetX{e.index, e.value});
    case 1: return property(P::EffectOffsetY{e.index, e.value});
    case 2: return property(P::EffectBlur{e.index, e.value});
    case 3: return property(P::EffectSpread{e.index, e.value});
    case 4:
    case 5:
    case 6:
    // Parameters 4 to 7 become channels 0 to 3, so parameter 6 sets channel 2.
    case 7: return property(P::EffectColor{e.index, parameter - 4, e.value});
    case 8: return property(P::EffectRadius{e.index, e.value});
    default: return std::nullopt;
  }
}

// The paint-list selector of a paint row's target words: all bits set for
// the fills (list 0), else stroke `owner`, which must fit 31 bits.
std::optional<std::int32_t> paint_selector(std::uint64_t list, std::uint64_t owner) {
  // The owner is not looked at for fills. Since -1 stands for the fills, a stroke index must never
  // turn negative, which is why anything above INT32_MAX is refused before the narrowing cast.
  if (list == 0) return -1;
  if (owner > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(owner);
}

// Edits 0 trigger, 1 action, 2 target, 3 duration, 4 easing; 8 adds and 9
// removes. The direction (6) and "Back" (7) have no patch field.
std::optional<C> interaction_edit(const I::EditInteraction& e) {
  // Each edit fills one field of the patch and leaves the others as constructed, then breaks to
  // the shared return at the end. Adding and removing return directly because they do not use the
  // patch.
  protocol::InteractionPatch patch;
  switch (e.kind) {
    case 0: {
      const auto trigger = choice<domain::TriggerKind>(e.value, 4);
      if (!trigger) return std::nullopt;
      patch.trigger = *trigger;
      break;
    }
    case 1: {
      const auto action = choice<domain::ActionKind>(e.value, 3);
      if (!action) return std::nullopt;
      patch.action = *action;
      break;
    }
    case 2: patch.target = e.value; break;
    case 3:
      // The limit is inclusive, so 10000 passes and 10001 gives no command. Testing before the
      // cast also keeps a 64-bit value from being cut down to a small duration.
      if (e.value > 10000) return std::nullopt;
      patch.duration = static_cast<std::uint32_t>(e.value);
      break;
    case 4: {
      const auto easing = choice<domain::Easing>(e.value, 4);
      if (!easing) return std::nullopt;
      patch.easing = *easing;
      break;
    }
    case 8: return C{C::SelectionInteractionAdd{}};
    case 9: return C{C::SelectionInteractionRemove{e.interaction}};
    default: return std::nullopt;
  }
  return C{C::SelectionInteraction{e.interaction, patch}};
}

}  // namespace

// Each kind of edit yields a command, so the result is never empty when this returns. paint_index
// is unused for Move, which carries its own from and to, and for an added paint.
std::optional<protocol::Command> paint_command(std::int32_t selector, std::uint64_t paint_index,
                                               const PaintEdit& edit) {
  return std::visit(
      [&](const auto& e) -> std::optional<C> {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, PaintEdit::Value>) {
          return C{C::SelectionPaint{selector, paint_index, e.paint}};
        } else if constexpr (std::is_same_v<T, PaintEdit::Enabled>) {
          return property(P::PaintEnabled{selector, paint_index, e.on});
        } else if constexpr (std::is_same_v<T, PaintEdit::Opacity>) {
          return property(P::PaintOpacity{selector, paint_index, e.value});
        } else if constexpr (std::is_same_v<T, PaintEdit::Fit>) {
          return C{C::SelectionPaintFit{selector, paint_index, e.fit}};
        } else if constexpr (std::is_same_v<T, PaintEdit::Move>) {
          return property(P::PaintMove{selector, e.from, e.to});
        } else if constexpr (std::is_same_v<T, PaintEdit::Remove>) {
          return property(P::PaintRemove{selector, paint_index});
        } else {
          // The last branch takes whichever alternative is not named above. A new alternative in
          // PaintEdit needs its own branch before this one, or it would compile and add a paint.
          return property(P::PaintAdd{selector});
        }
      },
      edit.value);
}

std::optional<protocol::Command> command_for(const ui::Intent& intent) {
  // Each kind that is matched returns at once, even when its mapper gives nothing, so a refused
  // value never falls through to a later test.
  if (const auto* button = intent.get_if<I::SetTool>()) return tool_button(button->tool);
  if (const auto* shape = intent.get_if<I::SetShapeTool>()) return shape_choice(shape->shape);
  if (const auto* shape = intent.get_if<I::ChooseShape>()) return shape_choice(shape->shape);
  if (intent.is<I::PlaceImage>()) return tool(protocol::Tool::Image);
  if (intent.is<I::ChooseMoveTool>()) return tool(protocol::Tool::Select);
  if (intent.is<I::ChooseScaleTool>()) return tool(protocol::Tool::Scale);
  if (intent.is<I::OpenSettings>()) return C{C::Settings{}};
  if (intent.is<I::CloseSettings>()) return C{C::CloseSettings{}};
  if (const auto* theme = intent.get_if<I::SetTheme>()) return C{C::SetTheme{theme->theme}};
  if (const auto* scene = intent.get_if<I::SelectScene>()) return C{C::Scene{scene->index}};
  if (intent.is<I::BeginGesture>()) return C{C::BeginGesture{}};
  if (intent.is<I::CommitGesture>()) return C{C::CommitGesture{}};
  if (intent.is<I::AbortGesture>()) return C{C::AbortGesture{}};
  if (const auto* position = intent.get_if<I::SetPosition>()) {
    // A position with both x and y set gives no command, as field accepts exactly one; the same
    // goes for width and height below.
    return field(position->x, position->y, C::FrameField::X, C::FrameField::Y);
  }
  if (const auto* size = intent.get_if<I::SetSize>()) {
    return field(size->width, size->height, C::FrameField::W, C::FrameField::H);
  }
  if (const auto* rotation = intent.get_if<I::SetRotation>()) return property(P::Rotation{rotation->degrees});
  if (const auto* opacity = intent.get_if<I::SetOpacity>()) return property(P::Opacity{opacity->fraction});
  if (const auto* visible = intent.get_if<I::SetVisible>()) return property(P::Visible{visible->on});
  if (const auto* locked = intent.get_if<I::SetLocked>()) return property(P::Locked{locked->on});
  if (const auto* clips = intent.get_if<I::SetClipsContent>()) return property(P::ClipsContent{clips->on});
  if (const auto* blend = intent.get_if<I::SetBlendMode>()) {
    // The bound is the Luminosity enumerator itself, which still passes. A blend mode placed after
    // it in the enum would be refused until this test names the new last one.
    if (blend->mode > static_cast<std::uint8_t>(domain::BlendMode::Luminosity)) return std::nullopt;
    return property(P::BlendMode{static_cast<domain::BlendMode>(blend->mode)});
  }
  if (const auto* radius = intent.get_if<I::SetCornerRadius>()) return corner_radius(*radius);
  if (const auto* c = intent.get_if<I::SetConstraints>()) return constraints(*c);
  if (const auto* align = intent.get_if<I::Align>()) {
    if (const std::optional<domain::Align> edge = align_of(align->edge)) return C{C::Align{*edge}};
    return std::nullopt;
  }
  if (const auto* distribute = intent.get_if<I::Distribute>()) {
    // Unlike the size intents, where every axis other than 0 counts as height, an axis above 1 is
    // refused here.
    if (distribute->axis > 1) return std::nullopt;
    return C{C::Distribute{distribute->axis == 0 ? domain::Distribute::Horizontally : domain::Distribute::Vertically}};
  }
  if (intent.is<I::ZoomToFit>()) return C{C::ZoomFit{}};
  if (intent.is<I::ZoomToSelection>()) return C{C::ZoomSelection{}};
  if (intent.is<I::ZoomToActualSize>()) return C{C::Zoom100{}};
  if (intent.is<I::DismissThread>()) return C{C::ThreadPanel{false}};
  if (const auto* p = intent.get_if<I::SetProportionalSize>()) {
    if (p->axis == 0) return property(P::ProportionalWidth{p->value});
    return property(P::ProportionalHeight{p->value});
  }
  if (const auto* b = intent.get_if<I::SetSizeBound>()) return size_bound(*b);
  if (const auto* m = intent.get_if<I::SetSizingMode>()) return sizing_mode(*m);
  if (const auto* a = intent.get_if<I::SetAutoLayout>()) return auto_layout(*a);
  if (const auto* t = intent.get_if<I::SetTextStyle>()) return text_style(*t);
  if (const auto* t = intent.get_if<I::SetTextOption>()) return text_option(*t);
  // The selector -1 addresses the fills, matching what paint_selector returns for list 0.
  if (intent.is<I::AddFill>()) return property(P::PaintAdd{-1});
  if (intent.is<I::AddStroke>()) return property(P::StrokeAdd{1.0F});
  if (const auto* add = intent.get_if<I::AddEffect>()) {
    // Only the kind of the new effect is sent, taken from the position of the active alternative.
    // The order of the alternatives in effect.kind must therefore match the order of
    // protocol::EffectKind; reordering either one alone would add the wrong effect.
    return property(P::EffectAdd{static_cast<protocol::EffectKind>(add->effect.kind.index())});
  }
  if (const auto* s = intent.get_if<I::EditStroke>()) return stroke_edit(*s);
  if (const auto* e = intent.get_if<I::EditEffect>()) return effect_edit(*e);
  if (const auto* list = intent.get_if<I::EditPaintList>()) {
    // The list and owner words are resolved before the action is looked at, so an owner that does
    // not fit stops all three actions.
    const std::optional<std::int32_t> selector = paint_selector(list->list, list->owner);
    if (!selector) return std::nullopt;
    switch (list->action) {
      case ui::PaintListAction::SetEnabled: return paint_command(*selector, list->index, {PaintEdit::Enabled{list->enabled}});
      case ui::PaintListAction::Remove: return paint_command(*selector, list->index, {PaintEdit::Remove{}});
      case ui::PaintListAction::Opacity: return paint_command(*selector, list->index, {PaintEdit::Opacity{list->fraction}});
    }
    // Reached when the action is none of the three cases; the switch has no default, so this
    // return handles any other value.
    return std::nullopt;
  }
  // The index 0 is a filler, since a Move reads only from and to. Whole strokes and effects use
  // their own move properties below, because PaintMove reorders the paints inside one selected
  // list.
  if (const auto* r = intent.get_if<I::ReorderFills>()) return paint_command(-1, 0, {PaintEdit::Move{r->from, r->to}});
  if (const auto* r = intent.get_if<I::ReorderStrokes>()) return property(P::StrokeMove{r->from, r->to});
  if (const auto* r = intent.get_if<I::ReorderEffects>()) return property(P::EffectMove{r->from, r->to});
  if (const auto* e = intent.get_if<I::EditInteraction>()) return interaction_edit(*e);
  // Intents of every kind not tested above end here without a command.
  return std::nullopt;
}

}  // namespace florn::renderer::window::bands
