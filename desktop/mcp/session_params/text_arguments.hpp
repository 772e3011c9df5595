/*
 * Holds the C++ side of these arguments: plain records, enums and variants that the decoder fills.
 * A record's static spec() links its fields to JSON members, and a type derived from std::variant
 * has read_json() to pick the alternative. The Tag in each alternative carries the fixed word that
 * separates it from its siblings. Members that a caller may omit or send as null are
 * std::optional, while the zero and false initialisers only give fresh objects a defined value.
 * Defaulted comparisons let two decoded values be compared member by member.
 */
#pragma once
// Text, style and override arguments: the runs of set_text_spans, the
// paragraph settings of set_text_style with their line height, the style
// values of create_style and set_style, the overrides of set_override, and
// the name sets of the style and override tools. Start at
// `SetTextSpansSpansItem`.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mcp/session_params/paint_arguments.hpp"
#include "mcp/session_params/path_arguments.hpp"

namespace florn::mcp::session_params {

// Nine weights; two-word names take one space ("semi bold").
enum class CreateStyleValueV1TextWeight { Thin, ExtraLight, Light, Regular, Medium, SemiBold, Bold, ExtraBold, Black };
// This and the other name accessors return a reference to a table that lives until the program
// ends, so callers may keep it.
const json::Names<CreateStyleValueV1TextWeight>& text_weight_names();
enum class CreateStyleValueV1TextStyle { Normal, Italic };
const json::Names<CreateStyleValueV1TextStyle>& text_style_names();
enum class SetTextStyleStyleAlign { Left, Center, Right, Justify };
const json::Names<SetTextStyleStyleAlign>& text_align_names();
enum class SetTextStyleStyleVerticalAlign { Top, Middle, Bottom };
const json::Names<SetTextStyleStyleVerticalAlign>& vertical_align_names();
// The JSON names are "auto width" and "auto height", with a space; the enumerator spelling is not
// accepted.
enum class SetTextStyleStyleResize { AutoWidth, AutoHeight, Fixed };
const json::Names<SetTextStyleStyleResize>& text_resize_names();
enum class SetTextStyleStyleTruncate { None, Clip, Ellipsis };
const json::Names<SetTextStyleStyleTruncate>& text_truncate_names();
// Also DetachStyleKind.
enum class ClearNodeStyleKind { Color, Text, Effect };
const json::Names<ClearNodeStyleKind>& style_kind_names();
enum class ColorStyleSlot { Fill, Stroke, Text };
const json::Names<ColorStyleSlot>& color_style_slot_names();
// Listed in the order of the alternatives of SetOverrideValue, from Text for V0 to CornerRadius
// for V4. A new override needs an entry in both, and in the name table.
enum class ClearOverrideKey { Text, Fill, Visible, Opacity, CornerRadius };
const json::Names<ClearOverrideKey>& override_key_names();

// One run of text with its character style.
struct SetTextSpansSpansItem {
  std::string text;
  std::string family;
  // A JSON integer such as 14 and a float such as 1e1 are both accepted, but the string "14" is
  // not.
  double size = 0;
  // Wrapped in std::optional so that null decodes; a null weight in the middle of an array is how
  // a caller reaches the colour behind it.
  std::optional<CreateStyleValueV1TextWeight> weight;
  std::optional<CreateStyleValueV1TextStyle> style;
  // Required, so it has no optional around it. It reads either an object with red, green and blue
  // or an array of three numbers.
  ApplyEditsEditsItemV13ColorsItem color;
  std::optional<double> letter_spacing;
  static const RecordSpec<SetTextSpansSpansItem>& spec();
  // Compares doubles exactly, with no tolerance for rounding.
  bool operator==(const SetTextSpansSpansItem&) const = default;
};

// The character style a text style holds: a span without its text.
struct CreateStyleValueV1Text {
  std::string family;
  double size = 0;
  std::optional<CreateStyleValueV1TextWeight> weight;
  std::optional<CreateStyleValueV1TextStyle> style;
  // Still required here: a text style without a colour is refused, even though weight and style
  // may be missing.
  ApplyEditsEditsItemV13ColorsItem color;
  std::optional<double> letter_spacing;
  static const RecordSpec<CreateStyleValueV1Text>& spec();
  bool operator==(const CreateStyleValueV1Text&) const = default;
};

// --- line height: "auto", "multiple" with a factor, "absolute" with a size
struct SetTextStyleStyleLineHeightV0 {
  Tag kind;
  static const RecordSpec<SetTextStyleStyleLineHeightV0>& spec();
  bool operator==(const SetTextStyleStyleLineHeightV0&) const = default;
};

template <int N>
struct LineHeightValue {
  // spec() treats every N other than 1 as "absolute", so without this check LineHeightValue<3>
  // would silently share the tag of 2.
  static_assert(N == 1 || N == 2);
  Tag kind;
  // A factor of the type size when N is 1, as in 1.2, and a size of its own when N is 2, as in 24.
  double value = 0;
  static const RecordSpec<LineHeightValue>& spec();
  bool operator==(const LineHeightValue&) const = default;
};
using SetTextStyleStyleLineHeightV1 = LineHeightValue<1>;
using SetTextStyleStyleLineHeightV2 = LineHeightValue<2>;

// A struct derived from the variant, not an alias, so that it can carry its own static functions
// for the decoder. The inherited constructors let any alternative be converted to it. The order of
// the alternatives gives the index that tests report as V0 to V2.
struct SetTextStyleStyleLineHeight
    : std::variant<SetTextStyleStyleLineHeightV0, SetTextStyleStyleLineHeightV1, SetTextStyleStyleLineHeightV2> {
  using Base =
      std::variant<SetTextStyleStyleLineHeightV0, SetTextStyleStyleLineHeightV1, SetTextStyleStyleLineHeightV2>;
  using Base::Base;
  static std::string_view schema_description() {
    return "auto follows the font's own metrics; multiple scales with the type size.";
  }
  // Must remain a value that read_json() accepts; at present it is the JSON form of
  // SetTextStyleStyleLineHeightV0.
  static json::Value schema_default() {
    return json::Value::object({{"kind", json::Value::string("auto")}});
  }
  static json::Read<SetTextStyleStyleLineHeight> read_json(json::Source& in);
};

// Paragraph settings; every member optional.
struct SetTextStyleStyle {
  // Empty when the caller gave no line height, which differs from an explicit "auto" held as the
  // first alternative.
  std::optional<SetTextStyleStyleLineHeight> line_height;
  std::optional<double> paragraph_spacing;
  std::optional<SetTextStyleStyleAlign> align;
  std::optional<SetTextStyleStyleVerticalAlign> vertical_align;
  std::optional<SetTextStyleStyleResize> resize;
  std::optional<SetTextStyleStyleTruncate> truncate;
  static const RecordSpec<SetTextStyleStyle>& spec();
  bool operator==(const SetTextStyleStyle&) const = default;
};

// --- style values: a colour, text or effect style, tagged by "kind"
struct CreateStyleValueV0 {
  Tag kind;
  std::vector<ApplyEditsEditsItemV14PaintsItem> paints;
  static const RecordSpec<CreateStyleValueV0>& spec();
  bool operator==(const CreateStyleValueV0&) const = default;
};

struct CreateStyleValueV1 {
  Tag kind;
  // A nested record, so its JSON may itself be an object or an array.
  CreateStyleValueV1Text text;
  static const RecordSpec<CreateStyleValueV1>& spec();
  bool operator==(const CreateStyleValueV1&) const = default;
};

struct CreateStyleValueV2 {
  Tag kind;
  std::vector<CreateStyleValueV2EffectsItem> effects;
  static const RecordSpec<CreateStyleValueV2>& spec();
  bool operator==(const CreateStyleValueV2&) const = default;
};

// read_json() goes by "kind", so a new alternative needs a tag that no other one uses. Append it
// at the end: inserting it earlier shifts the index of those behind it.
struct CreateStyleValue : std::variant<CreateStyleValueV0, CreateStyleValueV1, CreateStyleValueV2> {
  using Base = std::variant<CreateStyleValueV0, CreateStyleValueV1, CreateStyleValueV2>;
  using Base::Base;
  static json::Read<CreateStyleValue> read_json(json::Source& in);
};

// --- overrides, tagged by "key"
struct SetOverrideValueV0 {
  Tag key;
  std::string content;
  static const RecordSpec<SetOverrideValueV0>& spec();
  bool operator==(const SetOverrideValueV0&) const = default;
};

struct SetOverrideValueV1 {
  Tag key;
  std::vector<ApplyEditsEditsItemV14PaintsItem> paints;
  static const RecordSpec<SetOverrideValueV1>& spec();
  bool operator==(const SetOverrideValueV1&) const = default;
};

struct SetOverrideValueV2 {
  Tag key;
  // The initial false is no default for callers, because the spec makes "visible" required.
  bool visible = false;
  static const RecordSpec<SetOverrideValueV2>& spec();
  bool operator==(const SetOverrideValueV2&) const = default;
};

struct SetOverrideValueV3 {
  Tag key;
  double opacity = 0;
  static const RecordSpec<SetOverrideValueV3>& spec();
  bool operator==(const SetOverrideValueV3&) const = default;
};

struct SetOverrideValueV4 {
  Tag key;
  // The form with four corner values; one override sets all corners together.
  ApplyEditsEditsItemV16RadiusV1 corners;
  static const RecordSpec<SetOverrideValueV4>& spec();
  bool operator==(const SetOverrideValueV4&) const = default;
};

// The tag is named "key" here, and the other member's name varies with it: content, paints,
// visible, opacity or corners.
struct SetOverrideValue : std::variant<SetOverrideValueV0, SetOverrideValueV1, SetOverrideValueV2,
                                       SetOverrideValueV3, SetOverrideValueV4> {
  using Base = std::variant<SetOverrideValueV0, SetOverrideValueV1, SetOverrideValueV2, SetOverrideValueV3,
                            SetOverrideValueV4>;
  using Base::Base;
  static json::Read<SetOverrideValue> read_json(json::Source& in);
};

}  // namespace florn::mcp::session_params
