/*
 * Builds log text by overloading `describe` for each type, so that a record describes its members,
 * a variant describes the alternative it holds, and the names of enumerations end the chain. A
 * `Command` holding `SetProperty` passes through both variants this way: Command, SetProperty,
 * Property, then the property's own record. The definitions run from the leaves to the wholes,
 * names first, then the property records, `Property` itself, the command records and last
 * `Command`. Each overload sits in the namespace of its type, where argument-dependent lookup
 * finds it. No state is shared; the text goes into the `Description` passed along.
 */
#pragma once
// Debug descriptions of the control wire's `Command` and `Property`: each is
// the variant it holds in the derived form, "SetTheme { theme: Dark }",
// "SetProperty { property: TextSize { value: 12.0 } }", a variant without
// members by its name alone ("HistoryUndo"), with the enumerations they
// carry (tools, alignments, effect kinds, line height modes, theme choices)
// by their variant names. For logs and tests only.

#include "application/preferences/theme_choice.hpp"
#include "base/text/describe_record.hpp"
#include "domain/layout/align.hpp"
#include "domain/scene/node_description.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::application {

// "Light", "Dark" or "System".
inline void describe(base::Description& out, const ThemeChoice& choice) {
  // The names are matched to the theme values by position alone, so their order has to be that of
  // the numbers behind `ThemeChoice::value`: a value numbered 1 reads "Dark", and `SetTheme` then
  // prints as "SetTheme { theme: Dark }". Inserting or reordering a theme without the same change
  // here would still compile as long as the number of names is not checked elsewhere, yet print
  // the wrong name. The views point at string literals, which live as long as the program, so a
  // name taken from the table cannot dangle.
  static constexpr std::string_view kNames[] = {"Light", "Dark", "System"};
  // `ThemeChoice` wraps its enumeration in a member, so the number is taken from `value` and not
  // from the object itself, which is why this overload is written out and not made with the
  // one-line enumeration macro used for the plain enumerations below. The cast turns the
  // enumerator into a table index and checks nothing: a negative number would become a very large
  // index.
  base::describe_enum_name(out, static_cast<std::size_t>(choice.value), kNames);
}

}  // namespace florn::application

namespace florn::domain {

// The macro receives only the type and the strings, never the enumerators, so the order of the
// strings is what ties them to the values: the fourth string, "Top", belongs to the value numbered
// 3. A new alignment placed in the middle of the enumeration needs its name at the same place
// here, or every later one is reported under its neighbour's name. These lines describe the domain
// enumerations, not the command structs of the same names; the structs get records further down
// and reach these for their single member, giving "Align { align: Left }" for a default
// `Command::Align`.
FLORN_DESCRIBE_ENUM(Align, "Left", "HorizontalCenter", "Right", "Top", "VerticalCenter", "Bottom")
FLORN_DESCRIBE_ENUM(Distribute, "Horizontally", "Vertically")

}  // namespace florn::domain

namespace florn::protocol {

// "Select", "Rectangle", "Agent".
inline void describe(base::Description& out, const Tool& tool) {
  // Thirteen names for the indexes 0 to 12, again tied to the tool numbers by place only: index 0
  // is "Select", 3 is "Rectangle" and 12 is "Agent". The line breaks in the list carry no meaning.
  // A tool added before "Agent" moves that name to 13, so the table has to change together with
  // the numbering in the tool header. Being static and constexpr, the table is built at compile
  // time and not on each call.
  static constexpr std::string_view kNames[] = {"Select", "Scale", "Frame", "Rectangle", "Ellipse",
                                                "Polygon", "Star", "Line", "Pen", "Text",
                                                "Image", "Comment", "Agent"};
  // `Tool` is a class that hands out its number through the accessor `value()`, unlike
  // `ThemeChoice` with its plain member, so it too needs a written-out overload. The name is
  // appended to the caller's description and nothing is returned, which lets the record for
  // `SelectTool` put it inside its own braces: "SelectTool { tool: Rectangle }" for index 3.
  base::describe_enum_name(out, static_cast<std::size_t>(tool.value()), kNames);
}

// These follow the same rule of names by position, and `FrameField` is nested in `Command`, hence
// its qualified name. Below, the records list their members by hand: a field added to a struct but
// not to its line is absent from the log text although equality still compares it. Types nested in
// `Property` or `Command` are given their printed name as a string, so that renaming one means
// changing both. `InteractionPatch` prints in declaration order, easing before duration and
// target, which differs from the order in which the writer looks for the set member. A new
// alternative of `Command::Variant` needs a line before the closing variant line, as each present
// one has.
FLORN_DESCRIBE_ENUM(EffectKind, "DropShadow", "InnerShadow", "LayerBlur", "BackgroundBlur")
FLORN_DESCRIBE_ENUM(LineHeightMode, "Auto", "Multiple", "Absolute")
FLORN_DESCRIBE_ENUM(Command::FrameField, "X", "Y", "W", "H")

// ---- Property ----------------------------------------------------------------

FLORN_DESCRIBE_RECORD_AS(Property::AgentActivity, "AgentActivity", active, message)
FLORN_DESCRIBE_RECORD_AS(Property::ExportAdd, "ExportAdd", view, position)
FLORN_DESCRIBE_RECORD_AS(Property::ExportRemove, "ExportRemove", view, position)
FLORN_DESCRIBE_RECORD_AS(Property::ExportSetting, "ExportSetting", view, position, format, scale, suffix)
FLORN_DESCRIBE_RECORD_AS(Property::ExportPublish, "ExportPublish", view, first, second, name, flag)
FLORN_DESCRIBE_RECORD_AS(Property::PlaceIcon, "PlaceIcon", view, position)
FLORN_DESCRIBE_EMPTY(Property::ThemeList, "ThemeList")
FLORN_DESCRIBE_RECORD_AS(Property::ThemeApply, "ThemeApply", view, position)
FLORN_DESCRIBE_RECORD_AS(Property::ThemeCreate, "ThemeCreate", view, name)
FLORN_DESCRIBE_RECORD_AS(Property::ThemeImport, "ThemeImport", view, package)
FLORN_DESCRIBE_RECORD_AS(Property::ThemeExport, "ThemeExport", view, position)
FLORN_DESCRIBE_RECORD_AS(Property::ConstraintHorizontal, "ConstraintHorizontal", anchor)
FLORN_DESCRIBE_RECORD_AS(Property::ConstraintVertical, "ConstraintVertical", anchor)
FLORN_DESCRIBE_RECORD_AS(Property::ConstraintPoint, "ConstraintPoint", horizontal, vertical)
FLORN_DESCRIBE_RECORD_AS(Property::EffectAdd, "EffectAdd", kind)
FLORN_DESCRIBE_RECORD_AS(Property::EffectRemove, "EffectRemove", effect)
FLORN_DESCRIBE_RECORD_AS(Property::EffectMove, "EffectMove", from, to)
FLORN_DESCRIBE_RECORD_AS(Property::EffectEnabled, "EffectEnabled", effect, enabled)
FLORN_DESCRIBE_RECORD_AS(Property::EffectOffsetX, "EffectOffsetX", effect, value)
FLORN_DESCRIBE_RECORD_AS(Property::EffectOffsetY, "EffectOffsetY", effect, value)
FLORN_DESCRIBE_RECORD_AS(Property::EffectBlur, "EffectBlur", effect, value)
FLORN_DESCRIBE_RECORD_AS(Property::EffectSpread, "EffectSpread", effect, value)
FLORN_DESCRIBE_RECORD_AS(Property::EffectColor, "EffectColor", effect, channel, value)
FLORN_DESCRIBE_RECORD_AS(Property::EffectRadius, "EffectRadius", effect, value)
FLORN_DESCRIBE_RECORD_AS(Property::TextFamily, "TextFamily", family)
FLORN_DESCRIBE_RECORD_AS(Property::TextWeight, "TextWeight", weight)
FLORN_DESCRIBE_RECORD_AS(Property::TextStyle, "TextStyle", style)
FLORN_DESCRIBE_RECORD_AS(Property::TextSize, "TextSize", value)
FLORN_DESCRIBE_RECORD_AS(Property::TextLineHeightMode, "TextLineHeightMode", mode)
FLORN_DESCRIBE_RECORD_AS(Property::TextLineHeightValue, "TextLineHeightValue", value)
FLORN_DESCRIBE_RECORD_AS(Property::TextLetterSpacing, "TextLetterSpacing", value)
FLORN_DESCRIBE_RECORD_AS(Property::TextParagraphSpacing, "TextParagraphSpacing", value)
FLORN_DESCRIBE_RECORD_AS(Property::TextAlign, "TextAlign", align)
FLORN_DESCRIBE_RECORD_AS(Property::TextVerticalAlign, "TextVerticalAlign", align)
FLORN_DESCRIBE_RECORD_AS(Property::TextResize, "TextResize", resize)
FLORN_DESCRIBE_RECORD_AS(Property::TextTruncate, "TextTruncate", truncate)
FLORN_DESCRIBE_RECORD_AS(Property::AutoLayout, "AutoLayout", on)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutDirection, "LayoutDirection", direction)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutWrap, "LayoutWrap", wrap)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutGap, "LayoutGap", value)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutPadding, "LayoutPadding", value)
FLORN_DESCRIBE_RECORD_AS(Property::PaddingTop, "PaddingTop", value)
FLORN_DESCRIBE_RECORD_AS(Property::PaddingRight, "PaddingRight", value)
FLORN_DESCRIBE_RECORD_AS(Property::PaddingBottom, "PaddingBottom", value)
FLORN_DESCRIBE_RECORD_AS(Property::PaddingLeft, "PaddingLeft", value)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutPrimaryAlign, "LayoutPrimaryAlign", align)
FLORN_DESCRIBE_RECORD_AS(Property::LayoutCrossAlign, "LayoutCrossAlign", align)
FLORN_DESCRIBE_RECORD_AS(Property::Opacity, "Opacity", value)
FLORN_DESCRIBE_RECORD_AS(Property::Rotation, "Rotation", value)
FLORN_DESCRIBE_RECORD_AS(Property::CornerRadius, "CornerRadius", top_left, top_right, bottom_right, bottom_left)
FLORN_DESCRIBE_RECORD_AS(Property::Visible, "Visible", on)
FLORN_DESCRIBE_RECORD_AS(Property::Locked, "Locked", on)
FLORN_DESCRIBE_RECORD_AS(Property::ClipsContent, "ClipsContent", on)
FLORN_DESCRIBE_RECORD_AS(Property::BlendMode, "BlendMode", mode)
FLORN_DESCRIBE_RECORD_AS(Property::FlipHorizontal, "FlipHorizontal", on)
FLORN_DESCRIBE_RECORD_AS(Property::FlipVertical, "FlipVertical", on)
FLORN_DESCRIBE_RECORD_AS(Property::WidthMode, "WidthMode", mode)
FLORN_DESCRIBE_RECORD_AS(Property::HeightMode, "HeightMode", mode)
FLORN_DESCRIBE_RECORD_AS(Property::MinWidth, "MinWidth", value)
FLORN_DESCRIBE_RECORD_AS(Property::MaxWidth, "MaxWidth", value)
FLORN_DESCRIBE_RECORD_AS(Property::MinHeight, "MinHeight", value)
FLORN_DESCRIBE_RECORD_AS(Property::MaxHeight, "MaxHeight", value)
FLORN_DESCRIBE_RECORD_AS(Property::RadiusTopLeft, "RadiusTopLeft", value)
FLORN_DESCRIBE_RECORD_AS(Property::RadiusTopRight, "RadiusTopRight", value)
FLORN_DESCRIBE_RECORD_AS(Property::RadiusBottomRight, "RadiusBottomRight", value)
FLORN_DESCRIBE_RECORD_AS(Property::RadiusBottomLeft, "RadiusBottomLeft", value)
FLORN_DESCRIBE_RECORD_AS(Property::ProportionalWidth, "ProportionalWidth", value)
FLORN_DESCRIBE_RECORD_AS(Property::ProportionalHeight, "ProportionalHeight", value)
FLORN_DESCRIBE_RECORD_AS(Property::PaintColor, "PaintColor", stack, paint, red, green, blue, alpha)
FLORN_DESCRIBE_RECORD_AS(Property::PaintValue, "PaintValue", stack, paint, value)
FLORN_DESCRIBE_RECORD_AS(Property::PaintStyle, "PaintStyle", stack, style)
FLORN_DESCRIBE_RECORD_AS(Property::PaintOpacity, "PaintOpacity", stack, paint, value)
FLORN_DESCRIBE_RECORD_AS(Property::PaintEnabled, "PaintEnabled", stack, paint, enabled)
FLORN_DESCRIBE_RECORD_AS(Property::PaintAdd, "PaintAdd", stack)
FLORN_DESCRIBE_RECORD_AS(Property::PaintRemove, "PaintRemove", stack, paint)
FLORN_DESCRIBE_RECORD_AS(Property::PaintMove, "PaintMove", stack, from, to)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeAdd, "StrokeAdd", width)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeRemove, "StrokeRemove", stroke)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeMove, "StrokeMove", from, to)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeWidth, "StrokeWidth", stroke, value)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeAlignment, "StrokeAlignment", stroke, alignment)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeCap, "StrokeCap", stroke, cap)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeJoin, "StrokeJoin", stroke, join)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeDash, "StrokeDash", stroke, dash, value)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeDashCount, "StrokeDashCount", stroke, count)
FLORN_DESCRIBE_RECORD_AS(Property::StrokeDashOffset, "StrokeDashOffset", stroke, value)
FLORN_DESCRIBE_VARIANT(Property, value)

// ---- Command -----------------------------------------------------------------

FLORN_DESCRIBE_RECORD(KeyModifiers, command, shift, alt, control)
FLORN_DESCRIBE_RECORD(InteractionPatch, trigger, action, easing, duration, target)
FLORN_DESCRIBE_EMPTY(Command::HistoryUndo, "HistoryUndo")
FLORN_DESCRIBE_EMPTY(Command::HistoryRedo, "HistoryRedo")
FLORN_DESCRIBE_EMPTY(Command::Settings, "Settings")
FLORN_DESCRIBE_EMPTY(Command::ZoomSelection, "ZoomSelection")
FLORN_DESCRIBE_EMPTY(Command::ZoomFit, "ZoomFit")
FLORN_DESCRIBE_EMPTY(Command::CloseSettings, "CloseSettings")
FLORN_DESCRIBE_EMPTY(Command::Onboarding, "Onboarding")
FLORN_DESCRIBE_EMPTY(Command::Component, "Component")
FLORN_DESCRIBE_EMPTY(Command::StyleLibrary, "StyleLibrary")
FLORN_DESCRIBE_EMPTY(Command::SelectionInteractionAdd, "SelectionInteractionAdd")
FLORN_DESCRIBE_EMPTY(Command::BeginGesture, "BeginGesture")
FLORN_DESCRIBE_EMPTY(Command::CommitGesture, "CommitGesture")
FLORN_DESCRIBE_EMPTY(Command::AbortGesture, "AbortGesture")
FLORN_DESCRIBE_EMPTY(Command::Unfocus, "Unfocus")
FLORN_DESCRIBE_EMPTY(Command::TakeKeyboard, "TakeKeyboard")
FLORN_DESCRIBE_EMPTY(Command::SelectNone, "SelectNone")
FLORN_DESCRIBE_EMPTY(Command::ToggleLeftPanel, "ToggleLeftPanel")
FLORN_DESCRIBE_EMPTY(Command::Zoom100, "Zoom100")
FLORN_DESCRIBE_RECORD_AS(Command::SetTheme, "SetTheme", theme)
FLORN_DESCRIBE_RECORD_AS(Command::PrototypeMode, "PrototypeMode", view, index, running)
FLORN_DESCRIBE_RECORD_AS(Command::ComponentReset, "ComponentReset", view, index)
FLORN_DESCRIBE_RECORD_AS(Command::ComponentResetAll, "ComponentResetAll", view)
FLORN_DESCRIBE_RECORD_AS(Command::ComponentSwap, "ComponentSwap", view, index)
FLORN_DESCRIBE_RECORD_AS(Command::StyleCreate, "StyleCreate", view, kind, name, capture)
FLORN_DESCRIBE_RECORD_AS(Command::StyleRename, "StyleRename", view, row, name)
FLORN_DESCRIBE_RECORD_AS(Command::StyleDelete, "StyleDelete", view, row)
FLORN_DESCRIBE_RECORD_AS(Command::StyleApply, "StyleApply", view, row)
FLORN_DESCRIBE_RECORD_AS(Command::StyleUpdate, "StyleUpdate", view, row)
FLORN_DESCRIBE_RECORD_AS(Command::StyleDetach, "StyleDetach", view, kind)
FLORN_DESCRIBE_RECORD_AS(Command::SelectionPaint, "SelectionPaint", target, index, paint)
FLORN_DESCRIBE_RECORD_AS(Command::SelectionPaintFit, "SelectionPaintFit", target, index, fit)
FLORN_DESCRIBE_RECORD_AS(Command::SelectionDashes, "SelectionDashes", stroke, dashes)
FLORN_DESCRIBE_RECORD_AS(Command::SelectionInteraction, "SelectionInteraction", index, patch)
FLORN_DESCRIBE_RECORD_AS(Command::SelectionInteractionRemove, "SelectionInteractionRemove", index)
FLORN_DESCRIBE_RECORD_AS(Command::SelectTool, "SelectTool", tool)
FLORN_DESCRIBE_RECORD_AS(Command::Scene, "Scene", row)
FLORN_DESCRIBE_RECORD_AS(Command::Layer, "Layer", row)
FLORN_DESCRIBE_RECORD_AS(Command::RenameLayer, "RenameLayer", view, row, name)
FLORN_DESCRIBE_RECORD_AS(Command::ReorderLayer, "ReorderLayer", view, row, target, after)
FLORN_DESCRIBE_RECORD_AS(Command::ReparentLayer, "ReparentLayer", view, row, target, into, after)
FLORN_DESCRIBE_RECORD_AS(Command::LayerVisible, "LayerVisible", view, row, visible)
FLORN_DESCRIBE_RECORD_AS(Command::LayerLocked, "LayerLocked", view, row, locked)
FLORN_DESCRIBE_RECORD_AS(Command::ExpandLayer, "ExpandLayer", view, row, expanded)
FLORN_DESCRIBE_RECORD_AS(Command::SelectLayerModified, "SelectLayerModified", view, row, anchor, additive)
FLORN_DESCRIBE_RECORD_AS(Command::Field, "Field", field, value)
FLORN_DESCRIBE_RECORD_AS(Command::SetProperty, "SetProperty", property)
FLORN_DESCRIBE_RECORD_AS(Command::Align, "Align", align)
FLORN_DESCRIBE_RECORD_AS(Command::Distribute, "Distribute", distribute)
FLORN_DESCRIBE_RECORD_AS(Command::Report, "Report", text)
FLORN_DESCRIBE_RECORD_AS(Command::Cursor, "Cursor", x, y, modifiers)
FLORN_DESCRIBE_RECORD_AS(Command::Scroll, "Scroll", x, y, dx, dy)
FLORN_DESCRIBE_RECORD_AS(Command::Click, "Click", x, y, count)
FLORN_DESCRIBE_RECORD_AS(Command::Press, "Press", pressed, modifiers)
FLORN_DESCRIBE_RECORD_AS(Command::Key, "Key", key, pressed)
FLORN_DESCRIBE_RECORD_AS(Command::KeyWithModifiers, "KeyWithModifiers", key, pressed, modifiers)
FLORN_DESCRIBE_RECORD_AS(Command::Select, "Select", nodes)
FLORN_DESCRIBE_RECORD_AS(Command::SelectAdd, "SelectAdd", nodes)
FLORN_DESCRIBE_RECORD_AS(Command::ThreadPanel, "ThreadPanel", open)
FLORN_DESCRIBE_RECORD_AS(Command::SelectAgentModel, "SelectAgentModel", model)
FLORN_DESCRIBE_RECORD_AS(Command::AgentEffort, "AgentEffort", level)
FLORN_DESCRIBE_VARIANT(Command, value)

}  // namespace florn::protocol
