/*
 * Tells the decoder how text, style and override arguments look in JSON. Name tables map spellings
 * to enum values, record specs bind JSON members to C++ fields with their limits, and the union
 * readers choose among records that differ in a fixed "kind" or "key" tag. Each table, spec and
 * reader is a function-local static, built on first use and shared by later calls. Specs fetch
 * name tables through the accessor functions, so a table exists before the spec that uses it,
 * whatever the order of first calls. The order of members in a spec is also their order in the
 * array form.
 */
#include "mcp/session_params/text_arguments.hpp"

#include <string>

namespace florn::mcp::session_params {

// --- name sets

const json::Names<CreateStyleValueV1TextWeight>& text_weight_names() {
  using W = CreateStyleValueV1TextWeight;
  // Spellings must match exactly: "semi bold" decodes, "semiBold" does not. Error messages list
  // the names in the order given here, so reordering or adding one changes texts that the tests
  // compare.
  static const json::Names<W> names{
      {"thin", W::Thin},     {"extra light", W::ExtraLight}, {"light", W::Light},
      {"regular", W::Regular}, {"medium", W::Medium},        {"semi bold", W::SemiBold},
      {"bold", W::Bold},     {"extra bold", W::ExtraBold},   {"black", W::Black}};
  return names;
}

const json::Names<CreateStyleValueV1TextStyle>& text_style_names() {
  static const json::Names<CreateStyleValueV1TextStyle> names{
      {"normal", CreateStyleValueV1TextStyle::Normal}, {"italic", CreateStyleValueV1TextStyle::Italic}};
  return names;
}

const json::Names<SetTextStyleStyleAlign>& text_align_names() {
  using A = SetTextStyleStyleAlign;
  static const json::Names<A> names{
      {"left", A::Left}, {"center", A::Center}, {"right", A::Right}, {"justify", A::Justify}};
  return names;
}

const json::Names<SetTextStyleStyleVerticalAlign>& vertical_align_names() {
  using A = SetTextStyleStyleVerticalAlign;
  static const json::Names<A> names{{"top", A::Top}, {"middle", A::Middle}, {"bottom", A::Bottom}};
  return names;
}

const json::Names<SetTextStyleStyleResize>& text_resize_names() {
  using R = SetTextStyleStyleResize;
  // The default for "resize" in SetTextStyleStyle repeats the spelling "auto width" as a plain
  // string, so a rename has to be made in both places.
  static const json::Names<R> names{
      {"auto width", R::AutoWidth}, {"auto height", R::AutoHeight}, {"fixed", R::Fixed}};
  return names;
}

const json::Names<SetTextStyleStyleTruncate>& text_truncate_names() {
  using T = SetTextStyleStyleTruncate;
  // "none" is a value of its own and decodes to T::None, whereas a null for "truncate" is handled
  // by the optional member around this set.
  static const json::Names<T> names{{"none", T::None}, {"clip", T::Clip}, {"ellipsis", T::Ellipsis}};
  return names;
}

const json::Names<ClearNodeStyleKind>& style_kind_names() {
  using K = ClearNodeStyleKind;
  // "fill" is a colour slot and not a style kind, so it is refused here although the table below
  // accepts it.
  static const json::Names<K> names{{"color", K::Color}, {"text", K::Text}, {"effect", K::Effect}};
  return names;
}

const json::Names<ColorStyleSlot>& color_style_slot_names() {
  using S = ColorStyleSlot;
  static const json::Names<S> names{{"fill", S::Fill}, {"stroke", S::Stroke}, {"text", S::Text}};
  return names;
}

const json::Names<ClearOverrideKey>& override_key_names() {
  using K = ClearOverrideKey;
  // These spellings repeat the "key" tags of SetOverrideValueV0 to V4, which are separate
  // literals. Change both together, or an override could be set under one name and cleared under
  // another.
  static const json::Names<K> names{{"text", K::Text},
                                    {"fill", K::Fill},
                                    {"visible", K::Visible},
                                    {"opacity", K::Opacity},
                                    {"corner radius", K::CornerRadius}};
  return names;
}

// --- text runs and styles

const RecordSpec<SetTextSpansSpansItem>& SetTextSpansSpansItem::spec() {
  using S = SetTextSpansSpansItem;
  // In the array form "color" is sixth and required, so weight and style need placeholders: ["Hi",
  // "Inter", 14, null, null, [0, 0, 0]] decodes, and the same array without the colour fails.
  // Inserting or moving a member shifts these positions for callers that send arrays. Letter
  // spacing may be negative, unlike the size.
  static const RecordSpec<S> spec{"SetTextSpansSpansItem", "florn::mcp::session_params::SetTextSpansSpansItem", {
      params::required("text", &S::text).max_length(4096),
      params::required("family", &S::family).min_length(1).max_length(256),
      params::required("size", &S::size).range(0, 10000),
      params::optional("weight", &S::weight, text_weight_names()).default_value(json::Value::string("regular")),
      params::optional("style", &S::style, text_style_names()).default_value(json::Value::string("normal")),
      params::required("color", &S::color),
      params::optional("letterSpacing", &S::letter_spacing)
          .default_value(json::Value::unsigned_integer(0))
          .range(-10000, 10000),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateStyleValueV1Text>& CreateStyleValueV1Text::spec() {
  using S = CreateStyleValueV1Text;
  // The same members and limits as in a span, minus "text", but written out again, so a changed
  // limit must be edited in both specs. Without "text" the array form moves up by one: ["Inter",
  // 12, null, null, [0, 0, 0]].
  static const RecordSpec<S> spec{"CreateStyleValueV1Text", "florn::mcp::session_params::CreateStyleValueV1Text", {
      params::required("family", &S::family).min_length(1).max_length(256),
      params::required("size", &S::size).range(0, 10000),
      params::optional("weight", &S::weight, text_weight_names()).default_value(json::Value::string("regular")),
      params::optional("style", &S::style, text_style_names()).default_value(json::Value::string("normal")),
      params::required("color", &S::color),
      params::optional("letterSpacing", &S::letter_spacing)
          .default_value(json::Value::unsigned_integer(0))
          .range(-10000, 10000),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetTextStyleStyleLineHeightV0>& SetTextStyleStyleLineHeightV0::spec() {
  // The tag is the sole member, so {"kind": "auto", "value": 2} is refused here for its extra
  // value and by the other two for their tags.
  static const RecordSpec<SetTextStyleStyleLineHeightV0> spec{
      "SetTextStyleStyleLineHeightV0", "florn::mcp::session_params::SetTextStyleStyleLineHeightV0", {
          params::required("kind", &SetTextStyleStyleLineHeightV0::kind, params::tag("auto")),
      }, params::kArgumentRecord};
  return spec;
}

// One body serves both line heights that carry a number; N picks the name, the tag and the upper
// limit.
template <int N>
const RecordSpec<LineHeightValue<N>>& LineHeightValue<N>::spec() {
  // For N = 1 this gives "SetTextStyleStyleLineHeightV1", the alias used in the header. It comes
  // before the spec because the spec's initialiser reads it twice, for the record name and for the
  // type id.
  static const std::string name = "SetTextStyleStyleLineHeightV" + std::to_string(N);
  // A multiple is a factor with an upper limit of 100; an absolute height is a size and shares the
  // 10000 limit of the font sizes. Any N other than 1 takes the second branch, which is why the
  // header restricts N.
  static const RecordSpec<LineHeightValue> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &LineHeightValue::kind, params::tag(N == 1 ? "multiple" : "absolute")),
      params::required("value", &LineHeightValue::value).range(0, N == 1 ? 100 : 10000),
  }, params::kArgumentRecord};
  return spec;
}
// The body of spec() is visible in this file alone, so other files can link to it only through
// these instantiations. A further N needs its own line here.
template struct LineHeightValue<1>;
template struct LineHeightValue<2>;

json::Read<SetTextStyleStyleLineHeight> SetTextStyleStyleLineHeight::read_json(json::Source& in) {
  // The name passed in is what callers see when nothing fits: "data did not match any variant of
  // untagged enum SetTextStyleStyleLineHeight". The reason each alternative failed is not part of
  // that message.
  static const auto reader = params::untagged_union<SetTextStyleStyleLineHeight>("SetTextStyleStyleLineHeight");
  return reader(in);
}

const RecordSpec<SetTextStyleStyle>& SetTextStyleStyle::spec() {
  using S = SetTextStyleStyle;
  // With no required member, {} and [] both decode. The array form takes up to six elements in
  // this order. "lineHeight" sets no default here because its type supplies one through
  // schema_default(). Enum defaults are given as JSON spellings, so they must stay in step with
  // the name tables above.
  static const RecordSpec<S> spec{"SetTextStyleStyle", "florn::mcp::session_params::SetTextStyleStyle", {
      params::optional("lineHeight", &S::line_height),
      params::optional("paragraphSpacing", &S::paragraph_spacing)
          .default_value(json::Value::unsigned_integer(0))
          .range(0, 10000),
      params::optional("align", &S::align, text_align_names()).default_value(json::Value::string("left")),
      params::optional("verticalAlign", &S::vertical_align, vertical_align_names())
          .default_value(json::Value::string("top")),
      params::optional("resize", &S::resize, text_resize_names())
          .default_value(json::Value::string("auto width"))
          .description("auto width never wraps; auto height wraps at the node's width and grows downwards; fixed "
                       "uses the node's whole box and may truncate."),
      params::optional("truncate", &S::truncate, text_truncate_names())
          .default_value(json::Value::string("none"))
          .description("What happens to text a fixed box cannot hold. Anything but none is reported by "
                       "get_diagnostics as `text truncated`."),
  }, params::kArgumentRecord};
  return spec;
}

// --- style values

const RecordSpec<CreateStyleValueV0>& CreateStyleValueV0::spec() {
  // An empty paint list is accepted; the limit is on the number of paints, not on their presence.
  static const RecordSpec<CreateStyleValueV0> spec{
      "CreateStyleValueV0", "florn::mcp::session_params::CreateStyleValueV0", {
          params::required("kind", &CreateStyleValueV0::kind, params::tag("color")),
          params::required("paints", &CreateStyleValueV0::paints)
              .max_items(64)
              .description(std::string(kPaintsDescription)),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateStyleValueV1>& CreateStyleValueV1::spec() {
  // The word "text" is both the tag's value and the name of the nested member. That nested record
  // holds style alone, so a "text" string inside it counts as an unknown member and the whole
  // value is refused.
  static const RecordSpec<CreateStyleValueV1> spec{
      "CreateStyleValueV1", "florn::mcp::session_params::CreateStyleValueV1", {
          params::required("kind", &CreateStyleValueV1::kind, params::tag("text")),
          params::required("text", &CreateStyleValueV1::text),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateStyleValueV2>& CreateStyleValueV2::spec() {
  static const RecordSpec<CreateStyleValueV2> spec{
      "CreateStyleValueV2", "florn::mcp::session_params::CreateStyleValueV2", {
          params::required("kind", &CreateStyleValueV2::kind, params::tag("effect")),
          params::required("effects", &CreateStyleValueV2::effects).max_items(16),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<CreateStyleValue> CreateStyleValue::read_json(json::Source& in) {
  // The tags are disjoint, so at most one alternative can match: {"kind": "color", "paints": []}
  // can only be V0. A fault deep inside, such as a text style without its colour, also ends as a
  // failure of the whole union.
  static const auto reader = params::untagged_union<CreateStyleValue>("CreateStyleValue");
  return reader(in);
}

// --- overrides

const RecordSpec<SetOverrideValueV0>& SetOverrideValueV0::spec() {
  // The content limit is far above the 4096 of a single span, as this one string replaces a node's
  // whole text.
  static const RecordSpec<SetOverrideValueV0> spec{
      "SetOverrideValueV0", "florn::mcp::session_params::SetOverrideValueV0", {
          params::required("key", &SetOverrideValueV0::key, params::tag("text")),
          params::required("content", &SetOverrideValueV0::content).max_length(100000),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetOverrideValueV1>& SetOverrideValueV1::spec() {
  // The paints have the same limit and description as in a colour style; the shared constant keeps
  // the wording alike, but the 64 is repeated.
  static const RecordSpec<SetOverrideValueV1> spec{
      "SetOverrideValueV1", "florn::mcp::session_params::SetOverrideValueV1", {
          params::required("key", &SetOverrideValueV1::key, params::tag("fill")),
          params::required("paints", &SetOverrideValueV1::paints)
              .max_items(64)
              .description(std::string(kPaintsDescription)),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetOverrideValueV2>& SetOverrideValueV2::spec() {
  // Takes a JSON boolean; the number 1 is refused, not read as true.
  static const RecordSpec<SetOverrideValueV2> spec{
      "SetOverrideValueV2", "florn::mcp::session_params::SetOverrideValueV2", {
          params::required("key", &SetOverrideValueV2::key, params::tag("visible")),
          params::required("visible", &SetOverrideValueV2::visible),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetOverrideValueV3>& SetOverrideValueV3::spec() {
  // Opacity is a fraction, so half transparent is 0.5 and not 50.
  static const RecordSpec<SetOverrideValueV3> spec{
      "SetOverrideValueV3", "florn::mcp::session_params::SetOverrideValueV3", {
          params::required("key", &SetOverrideValueV3::key, params::tag("opacity")),
          params::required("opacity", &SetOverrideValueV3::opacity).range(0, 1),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetOverrideValueV4>& SetOverrideValueV4::spec() {
  // The tag contains a space and the member has another name, "corners". It takes four numbers, as
  // in [4, 4, 4, 4]; a list of three matches no override.
  static const RecordSpec<SetOverrideValueV4> spec{
      "SetOverrideValueV4", "florn::mcp::session_params::SetOverrideValueV4", {
          params::required("key", &SetOverrideValueV4::key, params::tag("corner radius")),
          params::required("corners", &SetOverrideValueV4::corners),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<SetOverrideValue> SetOverrideValue::read_json(json::Source& in) {
  // The discriminator is "key", not the "kind" used by style values; {"kind": "text", "content":
  // "Hi"} therefore fits none of the five.
  static const auto reader = params::untagged_union<SetOverrideValue>("SetOverrideValue");
  return reader(in);
}

}  // namespace florn::mcp::session_params
