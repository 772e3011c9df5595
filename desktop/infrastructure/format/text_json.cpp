/*
 * Writes a text payload as JSON members and reads it back through record and union tables that are
 * built once, on first use, and handed out by reference. Both directions spell out the same member
 * names and rest on the same defaults: what the writer leaves out, the reader must fill in with
 * the equal value. A change on one side therefore needs its match on the other.
 */
#include "infrastructure/format/text_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/text_style_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::LineHeight;
using domain::Text;
using domain::TextSpan;
using json::Value;

// Has one overload for each kind of line height, so `std::visit` stops compiling when a kind is
// added without a written form.
struct LineHeightWriter {
  Value operator()(const LineHeight::Auto&) const { return Value::object({{"type", Value::string("auto")}}); }
  Value operator()(const LineHeight::Multiple& multiple) const {
    return Value::object({{"type", Value::string("multiple")}, {"factor", f32_value(multiple.factor)}});
  }
  Value operator()(const LineHeight::Absolute& absolute) const {
    return Value::object({{"type", Value::string("absolute")}, {"value", f32_value(absolute.value)}});
  }
};

const json::Union<LineHeight::Kind>& line_height_kind_reader() {
  using Kind = LineHeight::Kind;
  // The order of the variants is part of the format, because a tag may also be an index: {"type":
  // 2, "value": 20} reads as absolute. Add a new kind at the end, or the existing indexes change
  // their meaning.
  static const json::Union<Kind> reader{
      "LineHeight",
      {
          json::unit_variant<Kind>("auto", Kind{LineHeight::Auto{}}),
          json::variant<Kind>(
              "multiple",
              json::Record<LineHeight::Multiple>{
                  "LineHeight::Multiple", {json::required("factor", &LineHeight::Multiple::factor)}, kTaggedVariant}),
          json::variant<Kind>(
              "absolute",
              json::Record<LineHeight::Absolute>{
                  "LineHeight::Absolute", {json::required("value", &LineHeight::Absolute::value)}, kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

}  // namespace

json::Value text_span_to_json_value(const domain::TextSpan& span) {
  Value::Object object;
  object.push_back({"text", Value::string(span.text)});
  text_style_member_to_json(object, "style", span.style);
  if (span.color_style) object.push_back({"colorStyle", id_value(*span.color_style)});
  return Value::object(std::move(object));
}

json::Value line_height_to_json_value(const domain::LineHeight& line_height) {
  return std::visit(LineHeightWriter{}, line_height.kind);
}

void text_members_to_json(const domain::Text& text, json::Value::Object& object) {
  // Written even when empty, since the reader refuses a text without "spans".
  Value::Array spans;
  spans.reserve(text.spans.size());
  for (const TextSpan& span : text.spans) spans.push_back(text_span_to_json_value(span));
  object.push_back({"spans", Value::array(std::move(spans))});
  // This and the conditions below each test for the value an absent member reads as. If such a
  // default changes in the domain type, its condition has to follow, or a written text would come
  // back different.
  if (!std::holds_alternative<LineHeight::Auto>(text.line_height.kind)) {
    object.push_back({"lineHeight", line_height_to_json_value(text.line_height)});
  }
  // NaN is not zero and is written, as null; -0.0 is zero.
  if (!(text.paragraph_spacing == 0.0F)) object.push_back({"paragraphSpacing", f32_value(text.paragraph_spacing)});
  if (text.align != domain::TextAlign::Left) object.push_back({"align", name_value(text.align)});
  if (text.vertical_align != domain::TextVerticalAlign::Top) {
    object.push_back({"verticalAlign", name_value(text.vertical_align)});
  }
  if (text.resize != domain::TextResize::AutoWidth) object.push_back({"resize", name_value(text.resize)});
  if (text.truncate != domain::TextTruncate::None) object.push_back({"truncate", name_value(text.truncate)});
  // Left out only when both parts are zero: (120, 0) is written as [120.0, 0.0], while (-0.0, 0)
  // is dropped.
  if (!(text.size.x == 0.0F && text.size.y == 0.0F)) object.push_back({"size", vec2_value(text.size)});
}

const json::Record<domain::TextSpan>& text_span_reader() {
  // The member order is also the order of the array form, as in ["Hi", style, id], so members
  // cannot be reordered freely.
  static const json::Record<TextSpan> record{
      "TextSpan",
      {json::required("text", &TextSpan::text), json::required("style", &TextSpan::style, text_style_reader()),
       // Defaulted rather than optional, so that a two-element array form
       // reads too.
       json::defaulted("colorStyle", &TextSpan::color_style, json::optional(&read_style_id))},
      kTaggedRecord};
  return record;
}

json::Read<std::vector<domain::TextSpan>> read_text_spans(json::Source& in) {
  static const auto reader = json::list(text_span_reader());
  return reader(in);
}

// The union yields only the kind, which is wrapped here. A refusal passes through with its message
// unchanged.
json::Read<domain::LineHeight> read_line_height(json::Source& in) {
  auto kind = line_height_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return LineHeight{std::move(*kind)};
}

const json::Record<domain::Text>& text_reader() {
  // Defaulted covers an absent member, not a null one: "paragraphSpacing": null is refused, so a
  // NaN spacing, written as null, does not read back.
  static const json::Record<Text> record{
      "Text",
      {json::required("spans", &Text::spans, &read_text_spans),
       json::defaulted("lineHeight", &Text::line_height, &read_line_height),
       json::defaulted("paragraphSpacing", &Text::paragraph_spacing),
       json::defaulted("align", &Text::align, names_of<domain::TextAlign>()),
       json::defaulted("verticalAlign", &Text::vertical_align, names_of<domain::TextVerticalAlign>()),
       json::defaulted("resize", &Text::resize, names_of<domain::TextResize>()),
       json::defaulted("truncate", &Text::truncate, names_of<domain::TextTruncate>()),
       json::defaulted("size", &Text::size, &read_vec2)},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
