#include "editor/bands/command_for.hpp"

#include <cstdint>

namespace florn::renderer::window::bands {

namespace {

using C = protocol::Command;
using P = protocol::Property;
using I = ui::Intent;

C property(P::Variant value) { return C{C::SetProperty{P{std::move(value)}}}; }

C tool(protocol::Tool::Value value) { return C{C::SelectTool{protocol::Tool(value)}}; }

// The top bar's buttons by number: 0 select, 2 comment, 3 rectangle,
// 4 frame, 5 text, 6 pen; 1 (the image button) asks for its panel instead.
std::optional<C> tool_button(std::uint8_t button) {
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
  switch (code) {
    case 0: return domain::Anchor::Start;
    case 1: return domain::Anchor::End;
    case 2: return domain::Anchor::Center;
    case 3: return domain::Anchor::Stretch;
    case 4: return domain::Anchor::Scale;
    default: return std::nullopt;
  }
}

std::optional<C> constraints(const I::SetConstraints& c) {
  const std::optional<domain::Anchor> h = anchor_of(c.horizontal);
  const std::optional<domain::Anchor> v = anchor_of(c.vertical);
  if (h && v) return property(P::ConstraintPoint{*h, *v});
  if (h) return property(P::ConstraintHorizontal{*h});
  if (v) return property(P::ConstraintVertical{*v});
  return std::nullopt;
}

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
  if (first.has_value() == second.has_value()) return std::nullopt;
  if (first) return C{C::Field{first_field, *first}};
  return C{C::Field{second_field, *second}};
}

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

}  // namespace

std::optional<protocol::Command> command_for(const ui::Intent& intent) {
  if (const auto* button = intent.get_if<I::SetTool>()) return tool_button(button->tool);
  if (const auto* shape = intent.get_if<I::SetShapeTool>()) return shape_choice(shape->shape);
  if (const auto* shape = intent.get_if<I::ChooseShape>()) return shape_choice(shape->shape);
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
    if (distribute->axis > 1) return std::nullopt;
    return C{C::Distribute{distribute->axis == 0 ? domain::Distribute::Horizontally : domain::Distribute::Vertically}};
  }
  return std::nullopt;
}

}  // namespace florn::renderer::window::bands
