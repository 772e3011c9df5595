#pragma once
// `Property`: an inspector property addressed on the wire with its value,
// written as its word followed by its value fields (US-separated), and the
// family encoding of the free texts inside property values. The reader takes
// the fields from the line's iterator and requires the line to end after the
// last value field. Start at `Property::decode`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/paint/blend_mode.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/text.hpp"
#include "protocol/codec/wire_value.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {

// One of the 86 properties with its value; the variant follows the wire
// table's order. Default members are the value a property has when it is
// named by its word alone.
struct Property {
  // 0: "agent activity"
  struct AgentActivity {
    bool active = false;
    std::string message;
    bool operator==(const AgentActivity&) const = default;
  };
  // 1: "export add"
  struct ExportAdd {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const ExportAdd&) const = default;
  };
  // 2: "export remove"
  struct ExportRemove {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const ExportRemove&) const = default;
  };
  // 3: "export setting"
  struct ExportSetting {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    domain::ExportFormat format = domain::ExportFormat::Png;
    float scale = 1;
    std::string suffix;
    bool operator==(const ExportSetting&) const = default;
  };
  // 4: "export publish"
  struct ExportPublish {
    std::uint64_t view = 0;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::string name;
    bool flag = false;
    bool operator==(const ExportPublish&) const = default;
  };
  // 5: "place icon"
  struct PlaceIcon {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const PlaceIcon&) const = default;
  };
  // 6: "theme list"
  struct ThemeList {
    bool operator==(const ThemeList&) const = default;
  };
  // 7: "theme apply"
  struct ThemeApply {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const ThemeApply&) const = default;
  };
  // 8: "theme create"
  struct ThemeCreate {
    std::uint64_t view = 0;
    std::string name;
    bool operator==(const ThemeCreate&) const = default;
  };
  // 9: "theme import"
  struct ThemeImport {
    std::uint64_t view = 0;
    std::string package;
    bool operator==(const ThemeImport&) const = default;
  };
  // 10: "theme export"
  struct ThemeExport {
    std::uint64_t view = 0;
    std::uint64_t position = 0;
    bool operator==(const ThemeExport&) const = default;
  };
  // 11: "constraint horizontal"
  struct ConstraintHorizontal {
    domain::Anchor anchor = domain::Anchor::Start;
    bool operator==(const ConstraintHorizontal&) const = default;
  };
  // 12: "constraint vertical"
  struct ConstraintVertical {
    domain::Anchor anchor = domain::Anchor::Start;
    bool operator==(const ConstraintVertical&) const = default;
  };
  // 13: "constraint point"
  struct ConstraintPoint {
    domain::Anchor horizontal = domain::Anchor::Start;
    domain::Anchor vertical = domain::Anchor::Start;
    bool operator==(const ConstraintPoint&) const = default;
  };
  // 14: "effect add"
  struct EffectAdd {
    EffectKind kind = EffectKind::DropShadow;
    bool operator==(const EffectAdd&) const = default;
  };
  // 15: "effect remove"
  struct EffectRemove {
    std::uint64_t effect = 0;
    bool operator==(const EffectRemove&) const = default;
  };
  // 16: "effect move"
  struct EffectMove {
    std::uint64_t from = 0;
    std::uint64_t to = 1;
    bool operator==(const EffectMove&) const = default;
  };
  // 17: "effect enabled"
  struct EffectEnabled {
    std::uint64_t effect = 0;
    bool enabled = true;
    bool operator==(const EffectEnabled&) const = default;
  };
  // 18: "effect offset x"
  struct EffectOffsetX {
    std::uint64_t effect = 0;
    float value = 0;
    bool operator==(const EffectOffsetX&) const = default;
  };
  // 19: "effect offset y"
  struct EffectOffsetY {
    std::uint64_t effect = 0;
    float value = 4;
    bool operator==(const EffectOffsetY&) const = default;
  };
  // 20: "effect blur"
  struct EffectBlur {
    std::uint64_t effect = 0;
    float value = 4;
    bool operator==(const EffectBlur&) const = default;
  };
  // 21: "effect spread"
  struct EffectSpread {
    std::uint64_t effect = 0;
    float value = 0;
    bool operator==(const EffectSpread&) const = default;
  };
  // 22: "effect color"
  struct EffectColor {
    std::uint64_t effect = 0;
    std::uint64_t channel = 0;
    float value = 0;
    bool operator==(const EffectColor&) const = default;
  };
  // 23: "effect radius"
  struct EffectRadius {
    std::uint64_t effect = 0;
    float value = 4;
    bool operator==(const EffectRadius&) const = default;
  };
  // 24: "text family"
  struct TextFamily {
    std::string family;
    bool operator==(const TextFamily&) const = default;
  };
  // 25: "text weight"
  struct TextWeight {
    domain::FontWeight weight = domain::FontWeight::Regular;
    bool operator==(const TextWeight&) const = default;
  };
  // 26: "text style"
  struct TextStyle {
    domain::FontStyle style = domain::FontStyle::Normal;
    bool operator==(const TextStyle&) const = default;
  };
  // 27: "text size"
  struct TextSize {
    float value = 16;
    bool operator==(const TextSize&) const = default;
  };
  // 28: "text line height mode"
  struct TextLineHeightMode {
    LineHeightMode mode = LineHeightMode::Auto;
    bool operator==(const TextLineHeightMode&) const = default;
  };
  // 29: "text line height value"
  struct TextLineHeightValue {
    float value = 0;
    bool operator==(const TextLineHeightValue&) const = default;
  };
  // 30: "text letter spacing"
  struct TextLetterSpacing {
    float value = 0;
    bool operator==(const TextLetterSpacing&) const = default;
  };
  // 31: "text paragraph spacing"
  struct TextParagraphSpacing {
    float value = 0;
    bool operator==(const TextParagraphSpacing&) const = default;
  };
  // 32: "text align"
  struct TextAlign {
    domain::TextAlign align = domain::TextAlign::Left;
    bool operator==(const TextAlign&) const = default;
  };
  // 33: "text vertical align"
  struct TextVerticalAlign {
    domain::TextVerticalAlign align = domain::TextVerticalAlign::Top;
    bool operator==(const TextVerticalAlign&) const = default;
  };
  // 34: "text resize"
  struct TextResize {
    domain::TextResize resize = domain::TextResize::AutoWidth;
    bool operator==(const TextResize&) const = default;
  };
  // 35: "text truncate"
  struct TextTruncate {
    domain::TextTruncate truncate = domain::TextTruncate::None;
    bool operator==(const TextTruncate&) const = default;
  };
  // 36: "auto layout"
  struct AutoLayout {
    bool on = false;
    bool operator==(const AutoLayout&) const = default;
  };
  // 37: "layout direction"
  struct LayoutDirection {
    domain::LayoutDirection direction = domain::LayoutDirection::Horizontal;
    bool operator==(const LayoutDirection&) const = default;
  };
  // 38: "layout wrap"
  struct LayoutWrap {
    bool wrap = false;
    bool operator==(const LayoutWrap&) const = default;
  };
  // 39: "layout gap"
  struct LayoutGap {
    float value = 0;
    bool operator==(const LayoutGap&) const = default;
  };
  // 40: "layout padding"
  struct LayoutPadding {
    float value = 0;
    bool operator==(const LayoutPadding&) const = default;
  };
  // 41: "padding top"
  struct PaddingTop {
    float value = 0;
    bool operator==(const PaddingTop&) const = default;
  };
  // 42: "padding right"
  struct PaddingRight {
    float value = 0;
    bool operator==(const PaddingRight&) const = default;
  };
  // 43: "padding bottom"
  struct PaddingBottom {
    float value = 0;
    bool operator==(const PaddingBottom&) const = default;
  };
  // 44: "padding left"
  struct PaddingLeft {
    float value = 0;
    bool operator==(const PaddingLeft&) const = default;
  };
  // 45: "layout primary align"
  struct LayoutPrimaryAlign {
    domain::PrimaryAlign align = domain::PrimaryAlign::Start;
    bool operator==(const LayoutPrimaryAlign&) const = default;
  };
  // 46: "layout cross align"
  struct LayoutCrossAlign {
    domain::CrossAlign align = domain::CrossAlign::Start;
    bool operator==(const LayoutCrossAlign&) const = default;
  };
  // 47: "opacity"
  struct Opacity {
    float value = 1;
    bool operator==(const Opacity&) const = default;
  };
  // 48: "rotation"
  struct Rotation {
    float value = 0;
    bool operator==(const Rotation&) const = default;
  };
  // 49: "corner radius"
  struct CornerRadius {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;
    bool operator==(const CornerRadius&) const = default;
  };
  // 50: "visible"
  struct Visible {
    bool on = true;
    bool operator==(const Visible&) const = default;
  };
  // 51: "locked"
  struct Locked {
    bool on = false;
    bool operator==(const Locked&) const = default;
  };
  // 52: "clips content"
  struct ClipsContent {
    bool on = false;
    bool operator==(const ClipsContent&) const = default;
  };
  // 53: "blend mode"
  struct BlendMode {
    domain::BlendMode mode = domain::BlendMode::Normal;
    bool operator==(const BlendMode&) const = default;
  };
  // 54: "flip horizontal"
  struct FlipHorizontal {
    bool on = false;
    bool operator==(const FlipHorizontal&) const = default;
  };
  // 55: "flip vertical"
  struct FlipVertical {
    bool on = false;
    bool operator==(const FlipVertical&) const = default;
  };
  // 56: "width mode"
  struct WidthMode {
    domain::SizingMode mode = domain::SizingMode::Fixed;
    bool operator==(const WidthMode&) const = default;
  };
  // 57: "height mode"
  struct HeightMode {
    domain::SizingMode mode = domain::SizingMode::Fixed;
    bool operator==(const HeightMode&) const = default;
  };
  // 58: "min width"
  struct MinWidth {
    std::optional<float> value;
    bool operator==(const MinWidth&) const = default;
  };
  // 59: "max width"
  struct MaxWidth {
    std::optional<float> value;
    bool operator==(const MaxWidth&) const = default;
  };
  // 60: "min height"
  struct MinHeight {
    std::optional<float> value;
    bool operator==(const MinHeight&) const = default;
  };
  // 61: "max height"
  struct MaxHeight {
    std::optional<float> value;
    bool operator==(const MaxHeight&) const = default;
  };
  // 62: "radius top left"
  struct RadiusTopLeft {
    float value = 0;
    bool operator==(const RadiusTopLeft&) const = default;
  };
  // 63: "radius top right"
  struct RadiusTopRight {
    float value = 0;
    bool operator==(const RadiusTopRight&) const = default;
  };
  // 64: "radius bottom right"
  struct RadiusBottomRight {
    float value = 0;
    bool operator==(const RadiusBottomRight&) const = default;
  };
  // 65: "radius bottom left"
  struct RadiusBottomLeft {
    float value = 0;
    bool operator==(const RadiusBottomLeft&) const = default;
  };
  // 66: "proportional width"
  struct ProportionalWidth {
    float value = 100;
    bool operator==(const ProportionalWidth&) const = default;
  };
  // 67: "proportional height"
  struct ProportionalHeight {
    float value = 100;
    bool operator==(const ProportionalHeight&) const = default;
  };
  // 68: "paint color"
  struct PaintColor {
    std::int32_t stack = -1;
    std::uint64_t paint = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
    bool operator==(const PaintColor&) const = default;
  };
  // 69: "paint value"
  struct PaintValue {
    std::int32_t stack = -1;
    std::uint64_t paint = 0;
    domain::Paint value = domain::Paint{domain::Paint::Solid{domain::Rgba{0, 0, 0, 1}, true}};
    bool operator==(const PaintValue&) const = default;
  };
  // 70: "paint style"
  struct PaintStyle {
    std::int32_t stack = -1;
    domain::StyleId style;
    bool operator==(const PaintStyle&) const = default;
  };
  // 71: "paint opacity"
  struct PaintOpacity {
    std::int32_t stack = -1;
    std::uint64_t paint = 0;
    float value = 1;
    bool operator==(const PaintOpacity&) const = default;
  };
  // 72: "paint enabled"
  struct PaintEnabled {
    std::int32_t stack = -1;
    std::uint64_t paint = 0;
    bool enabled = true;
    bool operator==(const PaintEnabled&) const = default;
  };
  // 73: "paint add"
  struct PaintAdd {
    std::int32_t stack = -1;
    bool operator==(const PaintAdd&) const = default;
  };
  // 74: "paint remove"
  struct PaintRemove {
    std::int32_t stack = -1;
    std::uint64_t paint = 0;
    bool operator==(const PaintRemove&) const = default;
  };
  // 75: "paint move"
  struct PaintMove {
    std::int32_t stack = -1;
    std::uint64_t from = 0;
    std::uint64_t to = 1;
    bool operator==(const PaintMove&) const = default;
  };
  // 76: "stroke add"
  struct StrokeAdd {
    float width = 1;
    bool operator==(const StrokeAdd&) const = default;
  };
  // 77: "stroke remove"
  struct StrokeRemove {
    std::uint64_t stroke = 0;
    bool operator==(const StrokeRemove&) const = default;
  };
  // 78: "stroke move"
  struct StrokeMove {
    std::uint64_t from = 0;
    std::uint64_t to = 1;
    bool operator==(const StrokeMove&) const = default;
  };
  // 79: "stroke width"
  struct StrokeWidth {
    std::uint64_t stroke = 0;
    float value = 1;
    bool operator==(const StrokeWidth&) const = default;
  };
  // 80: "stroke alignment"
  struct StrokeAlignment {
    std::uint64_t stroke = 0;
    domain::StrokeAlignment alignment = domain::StrokeAlignment::Center;
    bool operator==(const StrokeAlignment&) const = default;
  };
  // 81: "stroke cap"
  struct StrokeCap {
    std::uint64_t stroke = 0;
    domain::StrokeCap cap = domain::StrokeCap::Butt;
    bool operator==(const StrokeCap&) const = default;
  };
  // 82: "stroke join"
  struct StrokeJoin {
    std::uint64_t stroke = 0;
    domain::StrokeJoin join = domain::StrokeJoin::Miter;
    bool operator==(const StrokeJoin&) const = default;
  };
  // 83: "stroke dash"
  struct StrokeDash {
    std::uint64_t stroke = 0;
    std::uint64_t dash = 0;
    float value = 1;
    bool operator==(const StrokeDash&) const = default;
  };
  // 84: "stroke dash count"
  struct StrokeDashCount {
    std::uint64_t stroke = 0;
    std::uint64_t count = 0;
    bool operator==(const StrokeDashCount&) const = default;
  };
  // 85: "stroke dash offset"
  struct StrokeDashOffset {
    std::uint64_t stroke = 0;
    float value = 0;
    bool operator==(const StrokeDashOffset&) const = default;
  };
  using Variant = std::variant<AgentActivity, ExportAdd, ExportRemove, ExportSetting, ExportPublish, PlaceIcon, ThemeList, ThemeApply, ThemeCreate, ThemeImport, ThemeExport, ConstraintHorizontal, ConstraintVertical, ConstraintPoint, EffectAdd, EffectRemove, EffectMove, EffectEnabled, EffectOffsetX, EffectOffsetY, EffectBlur, EffectSpread, EffectColor, EffectRadius, TextFamily, TextWeight, TextStyle, TextSize, TextLineHeightMode, TextLineHeightValue, TextLetterSpacing, TextParagraphSpacing, TextAlign, TextVerticalAlign, TextResize, TextTruncate, AutoLayout, LayoutDirection, LayoutWrap, LayoutGap, LayoutPadding, PaddingTop, PaddingRight, PaddingBottom, PaddingLeft, LayoutPrimaryAlign, LayoutCrossAlign, Opacity, Rotation, CornerRadius, Visible, Locked, ClipsContent, BlendMode, FlipHorizontal, FlipVertical, WidthMode, HeightMode, MinWidth, MaxWidth, MinHeight, MaxHeight, RadiusTopLeft, RadiusTopRight, RadiusBottomRight, RadiusBottomLeft, ProportionalWidth, ProportionalHeight, PaintColor, PaintValue, PaintStyle, PaintOpacity, PaintEnabled, PaintAdd, PaintRemove, PaintMove, StrokeAdd, StrokeRemove, StrokeMove, StrokeWidth, StrokeAlignment, StrokeCap, StrokeJoin, StrokeDash, StrokeDashCount, StrokeDashOffset>;

  // The 84 properties whose values the inspector block carries, in its
  // field order: declaration order without "paint value" and "paint style",
  // with "place icon" last.
  static std::span<const std::size_t> all_properties();
  // The word of the variant at `index`.
  static std::string_view word_at(std::size_t index);

  // The property named by `word` with its named-alone value; none for any
  // other text (compared byte for byte).
  static std::optional<Property> from_wire(std::string_view word);
  // The word and its value fields from `fields`; nothing when the word is
  // unknown, a field does not read or fails its range, or anything (even an
  // empty field) follows the last value field.
  static std::optional<Property> decode(FieldIter& fields);
  // The word, then US and each value field. Ranges are not checked.
  std::string encode() const;
  // The value fields as `encode` writes them, without the word.
  std::vector<std::string> encode_control_value() const;
  std::string_view wire() const;

  FLORN_WIRE_VALUE_MEMBERS(Property);

  Variant value;
  bool operator==(const Property&) const;
};

// Free texts inside property values: GS, RS, US, "%", "," and the em dash
// become percent sequences, so an encoded text holds no separator, no comma
// and is never the lone em dash.
std::string encode_font_family(std::string_view text);
// Never fails; unknown percent sequences stay as they are.
std::string decode_font_family(std::string_view text);

}  // namespace florn::protocol
