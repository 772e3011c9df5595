/*
 * Turns a node view into one US-separated record and back, and wraps that record with bounds and
 * subpaths for a path view. Fields have no names on the wire, so append_node_view must list them
 * in the order read_head and read_tail take them, and a change to one side needs the same change
 * to the other. Decoding runs the head, the tail, a test that nothing is left over, a default for
 * frames and last the cross-field rules in consistent; a failure drops the half-filled view. The
 * tail may stop after any field, which lets the encoder leave out defaults.
 */
#include "protocol/codec/node_record.hpp"

#include <algorithm>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/codec/field_rules.hpp"
#include "protocol/json/scroll_records.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {
namespace {

constexpr float kMaxRadius = 16777216.0F;
constexpr std::string_view kFrame = "frame";

// The count goes first because read_spans needs it to know where the list ends; an empty list is
// just a count of 0.
void append_span_list(std::string& out, const std::vector<domain::TextSpan>& spans) {
  append_number(out, spans.size());
  for (const auto& span : spans) encode_text_span(out, span);
}

// A count of at most `limit` that the remaining fields can hold at
// `per_item` fields each.
std::optional<std::uint64_t> next_count(FieldIter& fields, std::uint64_t limit, std::size_t per_item) {
  const auto count = fields.next().and_then(parse_u64);
  if (!count || *count > limit) return std::nullopt;
  // Dividing instead of multiplying cannot overflow. With 25 pieces left and 10 per item, 25 / 10
  // = 2, so a count of 3 is refused before the caller reserves anything. A per_item of 0 skips
  // both the test and the division.
  if (per_item > 0 && *count > pieces_left(fields, US) / per_item) return std::nullopt;
  return count;
}

std::optional<std::vector<domain::TextSpan>> read_spans(FieldIter& fields) {
  const auto count = next_count(fields, kMaxRecordSpans, 10);
  if (!count) return std::nullopt;
  std::vector<domain::TextSpan> spans;
  spans.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto span = decode_text_span(fields);
    if (!span) return std::nullopt;
    spans.push_back(std::move(*span));
  }
  return spans;
}

// A missing field and a malformed one give the same empty result, so callers test once for both.
std::optional<float> next_finite(FieldIter& fields) { return fields.next().and_then(parse_finite_f32); }
std::optional<bool> next_flag(FieldIter& fields) { return fields.next().and_then(parse_flag); }

// The caller has already taken the direction word, since that field also tells whether a layout is
// there at all. Eight more fields are read in wire order before the single test, and layout is
// left untouched on failure.
bool read_auto_layout(FieldIter& fields, std::string_view direction_word, domain::AutoLayout& layout) {
  const auto direction = domain::from_wire<domain::LayoutDirection>(direction_word);
  const auto gap = next_finite(fields);
  const auto top = next_finite(fields);
  const auto right = next_finite(fields);
  const auto bottom = next_finite(fields);
  const auto left = next_finite(fields);
  const auto primary = fields.next().and_then(domain::from_wire<domain::PrimaryAlign>);
  const auto cross = fields.next().and_then(domain::from_wire<domain::CrossAlign>);
  const auto wrap = next_flag(fields);
  if (!direction || !gap || !top || !right || !bottom || !left || !primary || !cross || !wrap) return false;
  layout = domain::AutoLayout{*direction, *gap, {*top, *right, *bottom, *left}, *primary, *cross, *wrap};
  return true;
}

bool has_color_style(const std::vector<domain::TextSpan>& spans) {
  return std::ranges::any_of(spans, [](const domain::TextSpan& span) { return span.color_style.has_value(); });
}

// The mandatory part of the record, up to and including the resolved
// appearance.
bool read_head(FieldIter& fields, NodeView& view) {
  // The view is filled in step by step, so it is half written when this returns false and the
  // caller must discard it. Fields are read into locals in wire order and tested as a group before
  // they are stored.
  const auto handle = fields.next().and_then(parse_node_id);
  const auto parent = fields.next();
  if (!handle || !parent) return false;
  view.handle = *handle;
  // An empty field means no parent, while a non-empty one that does not parse is a failure; the
  // other optional ids follow the same rule.
  if (!parent->empty()) {
    view.parent = parse_node_id(*parent);
    if (!view.parent) return false;
  }
  const auto kind = fields.next();
  const auto depth = fields.next().and_then(parse_u8);
  const auto x = next_finite(fields);
  const auto y = next_finite(fields);
  const auto width = next_finite(fields);
  const auto height = next_finite(fields);
  if (!kind || !depth || !x || !y || !width || !height) return false;
  // The word is kept as it came: no list of kinds is consulted here, and consistent later compares
  // it with the few kinds that have rules of their own.
  view.kind = std::string(*kind);
  view.depth = *depth;
  view.x = *x, view.y = *y, view.width = *width, view.height = *height;

  auto fill = fields.next().and_then(decode_paint_list);
  const auto strokes_field = fields.next();
  if (!fill || !strokes_field) return false;
  view.fill = std::move(*fill);
  auto strokes = decode_stroke_list(*strokes_field);
  if (!strokes) return false;
  // An empty inner value means strokes are unsupported, written as "-", whereas a list without
  // entries still counts as supported.
  view.stroke_supported = strokes->has_value();
  if (*strokes) view.strokes = std::move(**strokes);

  const auto opacity = fields.next().and_then(parse_unit_interval);
  const auto blend = fields.next().and_then(blend_mode_from_wire);
  auto effects = fields.next().and_then(decode_effect_list);
  auto radii = fields.next().and_then(decode_corner_radii);
  const auto clips = fields.next();
  const auto scroll = fields.next();
  if (!opacity || !blend || !effects || !radii || !clips || !scroll) return false;
  view.opacity = *opacity;
  view.blend_mode = *blend;
  view.effects = std::move(*effects);
  view.corner_radius = *radii;
  // Three states: "-" leaves clips_content unset, otherwise the flag gives true or false.
  if (*clips != "-") {
    const auto flag = parse_flag(*clips);
    if (!flag) return false;
    view.clips_content = *flag;
  }
  if (!scroll->empty()) {
    view.scroll = domain::from_wire<domain::ScrollAxis>(*scroll);
    if (!view.scroll) return false;
  }

  const auto rotation = fields.next().and_then(parse_rotation_degrees);
  const auto scale_x = next_finite(fields);
  const auto scale_y = next_finite(fields);
  const auto visible = next_flag(fields);
  const auto locked = next_flag(fields);
  const auto instance = fields.next();
  auto text = next_escaped(fields);
  auto name = next_escaped(fields);
  const auto asset = fields.next();
  auto source = next_escaped(fields);
  if (!rotation || !scale_x || !scale_y || !visible || !locked || !instance || !text || !name || !asset || !source) {
    return false;
  }
  view.rotation_degrees = *rotation;
  view.scale_x = *scale_x, view.scale_y = *scale_y;
  view.visible = *visible, view.locked = *locked;
  if (!instance->empty()) {
    view.instance_scene = parse_scene_id(*instance);
    if (!view.instance_scene) return false;
  }
  view.text = std::move(*text);
  view.name = std::move(*name);
  if (!asset->empty()) {
    auto id = domain::AssetId::from_str(*asset);
    if (!id) return false;
    view.image_asset = *id;
  }
  // The encoder writes an unset name and an empty one alike, so both come back as unset.
  if (!source->empty()) view.image_source_name = std::move(*source);

  const auto width_sizing = decode_sizing(fields);
  const auto height_sizing = decode_sizing(fields);
  const auto horizontal = fields.next().and_then(domain::from_wire<domain::Anchor>);
  const auto vertical = fields.next().and_then(domain::from_wire<domain::Anchor>);
  const auto layout = fields.next();
  if (!width_sizing || !height_sizing || !horizontal || !vertical || !layout) return false;
  view.sizing = {*width_sizing, *height_sizing};
  view.constraints = {*horizontal, *vertical};
  // This field is both presence mark and direction: an absent layout takes one field, a present
  // one nine.
  if (!layout->empty()) {
    domain::AutoLayout auto_layout;
    if (!read_auto_layout(fields, *layout, auto_layout)) return false;
    view.auto_layout = auto_layout;
  }

  const auto rx = next_finite(fields);
  const auto ry = next_finite(fields);
  const auto rw = next_finite(fields);
  const auto rh = next_finite(fields);
  const auto placed = next_flag(fields);
  const auto block = fields.next();
  if (!rx || !ry || !rw || !rh || !placed || !block) return false;
  view.resolved_x = *rx, view.resolved_y = *ry, view.resolved_width = *rw, view.resolved_height = *rh;
  view.placed = *placed;
  if (!block->empty()) {
    view.text_block = decode_text_layout(*block, fields);
    if (!view.text_block) return false;
  }

  auto spans = read_spans(fields);
  if (!spans) return false;
  view.text_spans = std::move(*spans);

  const auto styles = next_count(fields, kMaxRecordStyles, 3);
  if (!styles) return false;
  for (std::uint64_t i = 0; i < *styles; ++i) {
    const auto kind_word = fields.next().and_then(domain::from_wire<domain::StyleKind>);
    const auto style = fields.next().and_then(parse_style_id);
    const auto dangling = next_flag(fields);
    if (!kind_word || !style || !dangling) return false;
    view.styles.push_back({*kind_word, *style, *dangling});
  }
  // The order is checked once the list is complete; entries in another order are refused, not
  // sorted.
  if (!style_entries_in_order(view.styles)) return false;

  const auto overrides = next_count(fields, kMaxRecordOverrides, 5);
  if (!overrides) return false;
  view.overrides.reserve(*overrides);
  for (std::uint64_t i = 0; i < *overrides; ++i) {
    auto path = decode_override_path(fields);
    const auto key = fields.next().and_then(domain::from_wire<domain::OverrideKey>);
    const auto dangling = next_flag(fields);
    const auto value_text = fields.next();
    if (!path || !key || !dangling || !value_text) return false;
    // The value is decoded with its key, so the key has to be known first; the dangling flag
    // stands between the two on the wire.
    auto value = decode_override_value(*key, *value_text);
    if (!value) return false;
    view.overrides.push_back({std::move(*path), *key, std::move(*value), *dangling});
  }

  const auto exports = next_count(fields, kMaxRecordExports, 3);
  if (!exports) return false;
  for (std::uint64_t i = 0; i < *exports; ++i) {
    const auto format = fields.next().and_then(domain::from_wire<domain::ExportFormat>);
    const auto scale = next_finite(fields);
    auto suffix = next_escaped(fields);
    // Same limits as in the export view block: a scale above 0 and up to max_scale inclusive, and
    // a portable suffix, tested after unescaping.
    if (!format || !scale || !suffix || *scale <= 0 || *scale > domain::exports::max_scale ||
        !domain::exports::suffix_is_portable(*suffix)) {
      return false;
    }
    view.exports.push_back({*format, *scale, std::move(*suffix)});
  }

  const auto resolved = fields.next();
  if (!resolved) return false;
  // "1" announces a resolved appearance and "0" none; other words fail. Its strokes are not among
  // these fields: they come in the tail, where read_tail adds them to the object stored here.
  if (*resolved == "1") {
    ResolvedAppearance appearance;
    auto resolved_fill = fields.next().and_then(decode_paint_list);
    const auto resolved_opacity = fields.next().and_then(parse_unit_interval);
    const auto resolved_visible = next_flag(fields);
    const auto resolved_radii = fields.next().and_then(decode_corner_radii);
    auto resolved_effects = fields.next().and_then(decode_effect_list);
    auto resolved_text = next_escaped(fields);
    if (!resolved_fill || !resolved_opacity || !resolved_visible || !resolved_radii || !resolved_effects ||
        !resolved_text) {
      return false;
    }
    auto resolved_spans = read_spans(fields);
    if (!resolved_spans) return false;
    appearance.fill = std::move(*resolved_fill);
    appearance.opacity = *resolved_opacity;
    appearance.visible = *resolved_visible;
    appearance.corner_radius = *resolved_radii;
    appearance.effects = std::move(*resolved_effects);
    appearance.text = std::move(*resolved_text);
    appearance.text_spans = std::move(*resolved_spans);
    view.resolved_appearance = std::move(appearance);
  } else if (*resolved != "0") {
    return false;
  }
  return true;
}

// The optional tail; a missing field leaves it and every later one at its
// default. Reports whether the scroll pair was present.
bool read_tail(FieldIter& fields, NodeView& view, bool& scroll_pair_present) {
  // Cleared first so that each early return for a short record reports the pair as absent. A tail
  // that stops between fields is valid, but a field that is present must parse.
  scroll_pair_present = false;
  const auto position = fields.next();
  if (!position) return true;
  const auto layout_position = domain::from_wire<domain::LayoutPosition>(*position);
  if (!layout_position) return false;
  view.layout_position = *layout_position;

  const auto mask = fields.next();
  if (!mask) return true;
  const auto mask_flag = parse_flag(*mask);
  if (!mask_flag) return false;
  view.mask = *mask_flag;

  const auto masked_by = fields.next();
  if (!masked_by) return true;
  if (!masked_by->empty()) {
    view.masked_by = parse_node_id(*masked_by);
    if (!view.masked_by) return false;
  }

  const auto shape = fields.next();
  if (!shape) return true;
  auto decoded_shape = decode_shape(*shape);
  if (!decoded_shape) return false;
  view.shape = *decoded_shape;

  const auto note = fields.next();
  if (!note) return true;
  if (!note->empty()) {
    view.note_kind = note_kind_from_wire(*note);
    if (!view.note_kind) return false;
  }

  const auto resolved_strokes = fields.next();
  if (!resolved_strokes) return true;
  auto strokes = decode_stroke_list(*resolved_strokes);
  if (!strokes) return false;
  // Strokes need a resolved appearance to go into, so a list without one is a failure. A field
  // that holds no list is accepted either way.
  if (*strokes) {
    if (!view.resolved_appearance) return false;
    view.resolved_appearance->strokes = std::move(**strokes);
  }

  const auto span_styles = fields.next();
  if (!span_styles) return true;
  // Writes into the spans read by read_head, one entry for each, which is why the head has to come
  // first.
  if (!decode_span_color_styles(*span_styles, view.text_spans)) return false;

  const auto resolved_styles = fields.next();
  if (!resolved_styles) return true;
  if (!view.resolved_appearance) {
    // Without a resolved appearance there are no spans to style, so only an empty field fits; the
    // encoder writes exactly that.
    if (!resolved_styles->empty()) return false;
  } else if (!decode_span_color_styles(*resolved_styles, view.resolved_appearance->text_spans)) {
    return false;
  }

  const auto pair = fields.next();
  if (!pair) return true;
  auto scroll = scroll_pair_from_json(unescape_field(*pair));
  if (!scroll) return false;
  view.scroll_position = scroll->position;
  view.scroll_behaviour = scroll->behaviour;
  scroll_pair_present = true;
  return true;
}

bool consistent(const NodeView& view, bool scroll_pair_present) {
  const bool frame = view.kind == kFrame;
  // Comparing two flags with != demands both or neither: a frame whose pair lacks a behaviour
  // fails, and so does another kind that has one. Without the pair, decode_node_view supplies the
  // default itself.
  if (scroll_pair_present && view.scroll_behaviour.has_value() != frame) return false;
  // Also both or neither, so a note record whose tail ends before the note field is refused.
  if (view.note_kind.has_value() != (view.kind == "note")) return false;
  // One-way rule: a path may come without a shape, but a shape on another kind, or one that fails
  // validate(), is refused.
  if (view.shape && (view.kind != "path" || !view.shape->validate())) return false;
  if (view.image_asset.has_value() != (view.kind == "image")) return false;
  if (view.scroll && !frame) return false;
  // A frame must carry a clip flag, unlike the scroll axis above, which it may leave out; other
  // kinds must have neither.
  if (view.clips_content.has_value() != frame) return false;
  if (!view.overrides.empty() && view.kind != "scene instance") return false;
  return true;
}

}  // namespace

// The outer result is empty on failure, the inner one for "-". Exactly four radii are needed:
// 4,4,0,0 is read, 4,4,0 fails because the fourth part is missing, and a fifth part fails the
// done() test.
std::optional<std::optional<std::array<float, 4>>> decode_corner_radii(std::string_view text) {
  if (text == "-") return std::optional<std::array<float, 4>>{};
  std::array<float, 4> radii{};
  FieldIter parts = split_fields(text, ',');
  for (float& radius : radii) {
    const auto value = parts.next().and_then(parse_finite_f32);
    if (!value || *value < 0 || *value >= kMaxRadius) return std::nullopt;
    radius = *value;
  }
  if (!parts.done()) return std::nullopt;
  return std::optional<std::array<float, 4>>{radii};
}

std::string encode_corner_radii(const std::optional<std::array<float, 4>>& radii) {
  if (!radii) return "-";
  return join_f32(*radii, ',');
}

// Both ends are allowed and kept apart: -180 and 180 are returned as given, while 180.5 is refused
// rather than wrapped.
std::optional<float> parse_rotation_degrees(std::string_view text) {
  const auto value = parse_finite_f32(text);
  if (!value || *value < -180.0F || *value > 180.0F) return std::nullopt;
  return value;
}

// Entries pair with spans by position, "-" meaning no style. For two spans the text needs two
// entries; one or three fail. The styles are gathered first and assigned at the end, so a failure
// leaves the spans unchanged.
bool decode_span_color_styles(std::string_view text, std::vector<domain::TextSpan>& spans) {
  if (text.empty()) return spans.empty();
  std::vector<std::optional<domain::StyleId>> styles;
  FieldIter parts = split_fields(text, ',');
  while (auto part = parts.next()) {
    if (styles.size() == spans.size()) return false;
    if (*part == "-") {
      styles.emplace_back();
      continue;
    }
    const auto style = parse_style_id(*part);
    if (!style) return false;
    styles.emplace_back(*style);
  }
  if (styles.size() != spans.size()) return false;
  for (std::size_t i = 0; i < spans.size(); ++i) spans[i].color_style = styles[i];
  return true;
}

// The handle goes out without a leading US, so the record can stand alone or follow the separator
// that encode_path_view writes. An absent optional in the head still writes a field, be it empty,
// "-" or "0", because the reader goes by position.
void append_node_view(std::string& out, const NodeView& view) {
  fmt::format_to(std::back_inserter(out), "{}", view.handle);
  append_optional_id(out, view.parent);
  append_field(out, view.kind);
  append_number(out, view.depth);
  for (float value : {view.x, view.y, view.width, view.height}) {
    out += US;
    append_f32(out, value);
  }
  append_field(out, encode_paints(view.fill ? std::optional<std::span<const domain::Paint>>(*view.fill) : std::nullopt));
  append_field(out, view.stroke_supported ? encode_strokes(std::span<const domain::Stroke>(view.strokes)) : "-");
  out += US;
  append_f32(out, view.opacity);
  append_field(out, blend_mode_word(view.blend_mode));
  append_field(out, encode_effects(view.effects));
  append_field(out, encode_corner_radii(view.corner_radius));
  append_field(out, view.clips_content ? flag_text(*view.clips_content) : "-");
  append_field(out, view.scroll ? domain::to_wire(*view.scroll) : "");
  for (float value : {view.rotation_degrees, view.scale_x, view.scale_y}) {
    out += US;
    append_f32(out, value);
  }
  append_field(out, flag_text(view.visible));
  append_field(out, flag_text(view.locked));
  append_optional_id(out, view.instance_scene);
  append_field(out, escape_field(view.text));
  append_field(out, escape_field(view.name));
  append_optional_id(out, view.image_asset);
  append_field(out, escape_field(view.image_source_name.value_or("")));
  encode_sizing(out, view.sizing.width);
  encode_sizing(out, view.sizing.height);
  append_field(out, domain::to_wire(view.constraints.horizontal));
  append_field(out, domain::to_wire(view.constraints.vertical));
  if (const auto& layout = view.auto_layout) {
    append_field(out, domain::to_wire(layout->direction));
    for (float value : {layout->gap, layout->padding.top, layout->padding.right, layout->padding.bottom,
                        layout->padding.left}) {
      out += US;
      append_f32(out, value);
    }
    append_field(out, domain::to_wire(layout->primary));
    append_field(out, domain::to_wire(layout->cross));
    append_field(out, flag_text(layout->wrap));
  } else {
    out += US;
  }
  for (float value : {view.resolved_x, view.resolved_y, view.resolved_width, view.resolved_height}) {
    out += US;
    append_f32(out, value);
  }
  append_field(out, flag_text(view.placed));
  if (view.text_block) {
    encode_text_layout(out, *view.text_block);
  } else {
    out += US;
  }
  append_span_list(out, view.text_spans);
  append_number(out, view.styles.size());
  for (const auto& style : view.styles) {
    append_field(out, domain::to_wire(style.kind));
    append_optional_id(out, std::optional(style.style));
    append_field(out, flag_text(style.dangling));
  }
  append_number(out, view.overrides.size());
  for (const auto& entry : view.overrides) {
    encode_override_path(out, entry.path);
    append_field(out, domain::to_wire(entry.key));
    append_field(out, flag_text(entry.dangling));
    append_field(out, encode_override_value(entry.value));
  }
  append_number(out, view.exports.size());
  for (const auto& setting : view.exports) {
    append_field(out, domain::to_wire(setting.format));
    out += US;
    append_f32(out, setting.scale);
    append_field(out, escape_field(setting.suffix));
  }
  const auto& resolved = view.resolved_appearance;
  if (resolved) {
    append_field(out, "1");
    append_field(out, encode_paints(resolved->fill ? std::optional<std::span<const domain::Paint>>(*resolved->fill)
                                                   : std::nullopt));
    out += US;
    append_f32(out, resolved->opacity);
    append_field(out, flag_text(resolved->visible));
    append_field(out, encode_corner_radii(resolved->corner_radius));
    append_field(out, encode_effects(resolved->effects));
    append_field(out, escape_field(resolved->text));
    append_span_list(out, resolved->text_spans);
  } else {
    append_field(out, "0");
  }

  // The tail: T1 to T3 always, then the shortest run that carries every
  // value differing from its default.
  append_field(out, domain::to_wire(view.layout_position));
  append_field(out, flag_text(view.mask));
  append_optional_id(out, view.masked_by);
  // An unset behaviour counts as default, because decode_node_view gives a frame the default one
  // when the pair is missing.
  const bool default_behaviour = !view.scroll_behaviour || *view.scroll_behaviour == domain::FrameScrollBehaviour{};
  const bool write_scroll = view.scroll_position != domain::ScrollPosition{} || !default_behaviour;
  // Each flag includes the one before it, since a later field can be reached only if all earlier
  // ones are written. A colour style on one span alone sets write_styles, write_note and
  // write_shape: shape, note, resolved strokes and both style fields go out, eight tail fields
  // with T1 to T3, and the scroll pair is left out.
  const bool write_styles = write_scroll || has_color_style(view.text_spans) ||
                            (resolved && (resolved->strokes || has_color_style(resolved->text_spans)));
  const bool write_note = write_styles || view.note_kind;
  const bool write_shape = write_note || view.shape;
  if (!write_shape) return;
  append_field(out, encode_shape(view.shape));
  if (!write_note) return;
  append_field(out, view.note_kind ? note_kind_word(*view.note_kind) : "");
  if (!write_styles) return;
  append_field(out, resolved && resolved->strokes
                        ? encode_strokes(std::span<const domain::Stroke>(*resolved->strokes))
                        : std::string("-"));
  append_field(out, encode_span_color_styles(view.text_spans));
  append_field(out, resolved ? encode_span_color_styles(resolved->text_spans) : std::string());
  if (!write_scroll) return;
  // Escaped as a whole so that the JSON stays a single field of the record.
  append_field(out, escape_field(scroll_pair_to_json(view.scroll_position, view.scroll_behaviour)));
}

std::string encode_node_view(const NodeView& view) {
  std::string out;
  append_node_view(out, view);
  return out;
}

std::optional<NodeView> decode_node_view(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  NodeView view;
  bool scroll_pair_present = false;
  // The order matters: the tail writes into the spans and the resolved appearance that the head
  // creates, and done() refuses fields after the last known one.
  if (!read_head(fields, view) || !read_tail(fields, view, scroll_pair_present) || !fields.done()) {
    return std::nullopt;
  }
  // Restores what the encoder drops: a frame with default scroll settings is written without the
  // pair.
  if (!scroll_pair_present && view.kind == kFrame) view.scroll_behaviour = domain::FrameScrollBehaviour{};
  if (!consistent(view, scroll_pair_present)) return std::nullopt;
  return view;
}

// The node record goes last because its tail varies in length; the reader hands over whatever
// remains. Nothing is checked here, so bounds that disagree with the subpaths are written as they
// are and refused by decode_path_view.
std::string encode_path_view(const PathView& view) {
  std::string out;
  if (const auto& bounds = view.local_bounds) {
    out += '1';
    for (float value : *bounds) {
      out += US;
      append_f32(out, value);
    }
  } else {
    out += '0';
  }
  encode_subpaths(out, view.subpaths);
  out += US;
  append_node_view(out, view.node);
  return out;
}

std::optional<PathView> decode_path_view(std::string_view text) {
  FieldIter fields = split_fields(text, US);
  const auto has_bounds = fields.next();
  PathView view;
  if (*has_bounds == "1") {
    LocalBounds bounds{};
    for (float& value : bounds) {
      const auto read = next_finite(fields);
      if (!read) return std::nullopt;
      value = *read;
    }
    // The first two values may not exceed the last two, pair by pair. Equality is allowed, so a
    // flat box such as 0, 5, 10, 5 passes.
    if (bounds[0] > bounds[2] || bounds[1] > bounds[3]) return std::nullopt;
    view.local_bounds = bounds;
  } else if (*has_bounds != "0") {
    return std::nullopt;
  }
  auto subpaths = decode_subpaths(fields, GeometryCheck::Lenient);
  if (!subpaths || fields.done()) return std::nullopt;
  view.subpaths = std::move(*subpaths);
  // The rest is parsed as a full record, which must use up every field, so nothing can follow the
  // node.
  auto node = decode_node_view(fields.rest());
  if (!node || node->kind != "path") return std::nullopt;
  view.node = std::move(*node);
  const bool any_segment =
      std::ranges::any_of(view.subpaths, [](const domain::Subpath& subpath) { return !subpath.segments.empty(); });
  // Bounds must be present exactly when some subpath has a segment: subpaths without segments need
  // the "0" mark, and one segment anywhere needs "1".
  if (view.local_bounds.has_value() != any_segment) return std::nullopt;
  return view;
}

}  // namespace florn::protocol
