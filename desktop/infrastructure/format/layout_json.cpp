/*
 * Turns layout settings into JSON values and supplies the record readers that take them back. The
 * writers leave out members that hold their default, and the readers fill such gaps through
 * defaulted members, so each test for a default here has to agree with the initial value in the
 * domain type. Padding and corner radii are the exception: their four numbers are written together
 * and are all required on reading. Each reader is a function-local static, built on the first call
 * and handed out by reference afterwards.
 */
#include "infrastructure/format/layout_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

namespace {

using json::Value;

// -0.0 counts as zero; NaN does not.
bool is_zero(float value) { return value == 0.0F; }

bool padding_is_zero(const domain::Padding& padding) {
  return is_zero(padding.top) && is_zero(padding.right) && is_zero(padding.bottom) && is_zero(padding.left);
}

// Looks at whether a limit is present, not at its value: a fixed axis with min 0 is not default
// and must be written. The condition has to match what axis_sizing_to_json_value leaves out; if it
// were looser a limit would be lost, and if it were stricter an empty axis object would appear.
bool axis_is_default(const domain::AxisSizing& axis) {
  return axis.mode == domain::SizingMode::Fixed && !axis.min && !axis.max;
}

}  // namespace

// Members are left out one by one, so a layout that differs only in its gap gives {"gap":4.5}. A
// NaN gap is not zero and is therefore kept.
json::Value auto_layout_to_json_value(const domain::AutoLayout& layout) {
  Value::Object members;
  if (layout.direction != domain::LayoutDirection::Horizontal) {
    members.push_back({"direction", name_value(layout.direction)});
  }
  if (!is_zero(layout.gap)) members.push_back({"gap", f32_value(layout.gap)});
  // One nonzero edge brings in all four, because padding_reader has no defaults: left 8 alone is
  // written with top, right and bottom as 0.0.
  if (!padding_is_zero(layout.padding)) {
    members.push_back({"padding", Value::object({{"top", f32_value(layout.padding.top)},
                                                 {"right", f32_value(layout.padding.right)},
                                                 {"bottom", f32_value(layout.padding.bottom)},
                                                 {"left", f32_value(layout.padding.left)}})});
  }
  if (layout.primary != domain::PrimaryAlign::Start) members.push_back({"primary", name_value(layout.primary)});
  if (layout.cross != domain::CrossAlign::Start) members.push_back({"cross", name_value(layout.cross)});
  if (layout.wrap) members.push_back({"wrap", Value::boolean(true)});
  return Value::object(std::move(members));
}

json::Value corner_radius_to_json_value(const domain::CornerRadius& radius) {
  return Value::object({{"topLeft", f32_value(radius.top_left)},
                        {"topRight", f32_value(radius.top_right)},
                        {"bottomRight", f32_value(radius.bottom_right)},
                        {"bottomLeft", f32_value(radius.bottom_left)}});
}

bool corner_radius_is_zero(const domain::CornerRadius& radius) {
  return is_zero(radius.top_left) && is_zero(radius.top_right) && is_zero(radius.bottom_right) &&
         is_zero(radius.bottom_left);
}

// A fixed axis without limits gives {}. The minimum and maximum are not compared, so min 10 with
// max 5 is written as it stands.
json::Value axis_sizing_to_json_value(const domain::AxisSizing& axis) {
  Value::Object members;
  if (axis.mode != domain::SizingMode::Fixed) members.push_back({"mode", name_value(axis.mode)});
  if (axis.min) members.push_back({"min", f32_value(*axis.min)});
  if (axis.max) members.push_back({"max", f32_value(*axis.max)});
  return Value::object(std::move(members));
}

// The axes are gathered in a separate object first, so that an all-default sizing can return
// without touching the caller's object. With width set to fill and height at its default, the
// result is {"sizing":{"width":{"mode":"fill"}}}.
void sizing_member_to_json(json::Value::Object& object, const domain::Sizing& sizing) {
  Value::Object members;
  if (!axis_is_default(sizing.width)) members.push_back({"width", axis_sizing_to_json_value(sizing.width)});
  if (!axis_is_default(sizing.height)) members.push_back({"height", axis_sizing_to_json_value(sizing.height)});
  if (members.empty()) return;
  object.push_back({"sizing", Value::object(std::move(members))});
}

// Works like sizing_member_to_json: the inner object is built first and added only if an anchor
// was put in it.
void constraints_member_to_json(json::Value::Object& object, const domain::Constraints& constraints) {
  Value::Object members;
  if (constraints.horizontal != domain::Anchor::Start) {
    members.push_back({"horizontal", name_value(constraints.horizontal)});
  }
  if (constraints.vertical != domain::Anchor::Start) members.push_back({"vertical", name_value(constraints.vertical)});
  if (members.empty()) return;
  object.push_back({"constraints", Value::object(std::move(members))});
}

// The list order is also the order of the array form, so [1, 2, 3, 4] means top, right, bottom,
// left. Reordering the entries would silently change what such arrays mean, while the object form
// would read as before.
const json::Record<domain::Padding>& padding_reader() {
  using domain::Padding;
  static const json::Record<Padding> record{
      "Padding",
      {json::required("top", &Padding::top), json::required("right", &Padding::right),
       json::required("bottom", &Padding::bottom), json::required("left", &Padding::left)},
      kTaggedRecord};
  return record;
}

// Every member is defaulted, so both {} and [] read as the default layout. An array may stop early
// but may not hold more than these six elements. Defaulted covers absence only: a null gap is
// refused.
const json::Record<domain::AutoLayout>& auto_layout_reader() {
  using domain::AutoLayout;
  static const json::Record<AutoLayout> record{
      "AutoLayout",
      {json::defaulted("direction", &AutoLayout::direction, names_of<domain::LayoutDirection>()),
       json::defaulted("gap", &AutoLayout::gap), json::defaulted("padding", &AutoLayout::padding, padding_reader()),
       json::defaulted("primary", &AutoLayout::primary, names_of<domain::PrimaryAlign>()),
       json::defaulted("cross", &AutoLayout::cross, names_of<domain::CrossAlign>()),
       json::defaulted("wrap", &AutoLayout::wrap)},
      kTaggedRecord};
  return record;
}

// In the array form the corners run clockwise from the top left, so the third number is the bottom
// right one.
const json::Record<domain::CornerRadius>& corner_radius_reader() {
  using domain::CornerRadius;
  static const json::Record<CornerRadius> record{
      "CornerRadius",
      {json::required("topLeft", &CornerRadius::top_left), json::required("topRight", &CornerRadius::top_right),
       json::required("bottomRight", &CornerRadius::bottom_right),
       json::required("bottomLeft", &CornerRadius::bottom_left)},
      kTaggedRecord};
  return record;
}

const json::Record<domain::AxisSizing>& axis_sizing_reader() {
  using domain::AxisSizing;
  // "min" and "max" take null as no limit and may be cut off the array form,
  // so they are defaulted members read through an optional reader.
  static const json::Record<AxisSizing> record{
      "AxisSizing",
      {json::defaulted("mode", &AxisSizing::mode, names_of<domain::SizingMode>()),
       json::defaulted("min", &AxisSizing::min, json::optional(&json::read_f32)),
       json::defaulted("max", &AxisSizing::max, json::optional(&json::read_f32))}};
  return record;
}

// An axis may be missing but not null: {"width": null} is refused, although null is accepted for
// the limits inside an axis.
const json::Record<domain::Sizing>& sizing_reader() {
  using domain::Sizing;
  static const json::Record<Sizing> record{"Sizing",
                                           {json::defaulted("width", &Sizing::width, axis_sizing_reader()),
                                            json::defaulted("height", &Sizing::height, axis_sizing_reader())}};
  return record;
}

const json::Record<domain::Constraints>& constraints_reader() {
  using domain::Constraints;
  static const json::Record<Constraints> record{
      "Constraints",
      {json::defaulted("horizontal", &Constraints::horizontal, names_of<domain::Anchor>()),
       json::defaulted("vertical", &Constraints::vertical, names_of<domain::Anchor>())}};
  return record;
}

}  // namespace florn::infrastructure::format
