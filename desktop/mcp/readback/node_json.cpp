/*
 * Writes a node view as one JSON object, member by member, on whichever JsonOut the caller passes.
 * write_node drives the small writers above it, each of which writes exactly one value after the
 * caller has given its key. Enumerations become words through index tables, and variants are taken
 * apart with std::visit. The two scroll members take another route: they are first turned into the
 * rows of the reply writers and then inserted as finished values.
 */
#include "mcp/readback/node_json.hpp"

#include <array>
#include <string_view>
#include <type_traits>
#include <variant>

#include "mcp/readback/internal/out_bits.hpp"
#include "mcp/readback/reply_writers.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::readback {
namespace {

using internal::write_id;
using internal::write_name;
using internal::write_numbers;
using internal::write_or_null;

// These tables are indexed by the numeric value of the enumeration, so their order has to follow
// the enumerators. Similar tables differ: index 1 is "end" in kAnchors but "center" in kPrimary
// and kCross. An index past the end makes at() throw std::out_of_range.
constexpr std::array<std::string_view, 5> kAnchors = {"start", "end", "center", "stretch", "scale"};
constexpr std::array<std::string_view, 4> kPrimary = {"start", "center", "end", "space between"};
constexpr std::array<std::string_view, 4> kCross = {"start", "center", "end", "stretch"};
constexpr std::array<std::string_view, 4> kAligns = {"left", "center", "right", "justify"};
constexpr std::array<std::string_view, 3> kVerticalAligns = {"top", "middle", "bottom"};
constexpr std::array<std::string_view, 3> kResizes = {"auto width", "auto height", "fixed"};
constexpr std::array<std::string_view, 3> kTruncates = {"none", "clip", "ellipsis"};
constexpr std::array<std::string_view, 5> kStyleKinds = {"color", "text", "effect", "strokeColor", "textColor"};
// Indexed by the override's key, not by the alternative its value holds; the two are stored
// separately.
constexpr std::array<std::string_view, 5> kOverrideKeys = {"text", "fill", "visible", "opacity", "corner radius"};
constexpr std::array<std::string_view, 3> kNoteKinds = {"comment", "prompt", "context"};
constexpr std::array<std::string_view, 3> kScrollAxes = {"horizontal", "vertical", "both"};

// The fixed array parameter lets write_override_value pass four radii as a braced list, which a
// span parameter would not take.
void write_corners(JsonOut& out, const std::array<float, 4>& corners) { write_numbers(out, corners); }

// write_or_null deduces the type of its writer, so it gets this one function with a fixed
// parameter type.
void write_paint_list(JsonOut& out, const std::vector<domain::Paint>& paints) { write_paints(out, paints); }

void write_shape(JsonOut& out, const domain::Shape& shape) {
  out.begin_object();
  std::visit(
      [&out](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // The branches have to be if constexpr: each reads fields that the other alternatives
        // lack, and a plain if would not compile. The final branch takes whatever is left, so a
        // new shape kind needs its own branch before it or it would be reported as a line.
        if constexpr (std::is_same_v<Kind, domain::Shape::Ellipse>) {
          out.key("kind").string("ellipse");
          out.key("ratio").number(kind.ratio);
          out.key("start").number(kind.start);
          out.key("sweep").number(kind.sweep);
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Polygon>) {
          out.key("kind").string("polygon");
          out.key("radius").number(kind.radius);
          out.key("sides").unsigned_integer(kind.sides);
        } else if constexpr (std::is_same_v<Kind, domain::Shape::Star>) {
          out.key("kind").string("star");
          out.key("points").unsigned_integer(kind.points);
          out.key("ratio").number(kind.ratio);
        } else {
          out.key("kind").string("line");
        }
      },
      shape.kind);
  out.end_object();
}

// An automatic line height reads 0, whatever was stored.
void write_line_height(JsonOut& out, const domain::LineHeight& line_height) {
  // Both members are present for each kind, so a reader has to look at "kind" before using
  // "value": a multiple with factor 1.5 gives 1.5 as a ratio, while an absolute height gives the
  // stored height itself.
  out.begin_object();
  std::visit(
      [&out](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, domain::LineHeight::Auto>) {
          out.key("kind").string("auto");
          out.key("value").number(0);
        } else if constexpr (std::is_same_v<Kind, domain::LineHeight::Multiple>) {
          out.key("kind").string("multiple");
          out.key("value").number(kind.factor);
        } else {
          out.key("kind").string("absolute");
          out.key("value").number(kind.value);
        }
      },
      line_height.kind);
  out.end_object();
}

void write_text_block(JsonOut& out, const domain::TextBlock& block) {
  out.begin_object();
  // key() returns the writer itself, so the name is recorded while the arguments are evaluated and
  // the helper then writes the value under it. The same pattern is used throughout: one key, then
  // exactly one value.
  write_name(out.key("align"), kAligns, block.align);
  write_line_height(out.key("lineHeight"), block.line_height);
  out.key("paragraphSpacing").number(block.paragraph_spacing);
  write_name(out.key("resize"), kResizes, block.resize);
  write_name(out.key("truncate"), kTruncates, block.truncate);
  write_name(out.key("verticalAlign"), kVerticalAligns, block.vertical_align);
  out.end_object();
}

void write_auto_layout(JsonOut& out, const domain::AutoLayout& layout) {
  const domain::Padding& padding = layout.padding;
  out.begin_object();
  write_name(out.key("cross"), kCross, layout.cross);
  // Only Horizontal is tested for; any other direction reads "vertical".
  out.key("direction").string(layout.direction == domain::LayoutDirection::Horizontal ? "horizontal" : "vertical");
  out.key("gap").number(layout.gap);
  // Opens a nested object, so the four sides below belong to "padding" until its end_object. They
  // go in name order, not in the usual top, right, bottom, left.
  out.key("padding").begin_object();
  out.key("bottom").number(padding.bottom);
  out.key("left").number(padding.left);
  out.key("right").number(padding.right);
  out.key("top").number(padding.top);
  out.end_object();
  write_name(out.key("primary"), kPrimary, layout.primary);
  out.key("wrap").boolean(layout.wrap);
  out.end_object();
}

// {"key"} and one member by the value's kind, in name order.
void write_override_value(JsonOut& out, const domain::OverrideValue& value, std::string_view key) {
  out.begin_object();
  std::visit(
      [&out, key](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // The shared "key" member is written inside each branch because its place differs:
        // "content" and "corners" sort before it, while "paints", "visible" and "opacity" sort
        // after it.
        if constexpr (std::is_same_v<Kind, domain::OverrideValue::Text>) {
          out.key("content").string(kind.text);
          out.key("key").string(key);
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Fill>) {
          out.key("key").string(key);
          write_paints(out.key("paints"), kind.paints);
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Visible>) {
          out.key("key").string(key);
          out.key("visible").boolean(kind.visible);
        } else if constexpr (std::is_same_v<Kind, domain::OverrideValue::Opacity>) {
          out.key("key").string(key);
          out.key("opacity").number(kind.opacity);
        } else {
          const auto& r = kind.radius;
          // Corners run clockwise from the top left: radii of 1, 2, 3 and 4 for top left, top
          // right, bottom right and bottom left give [1, 2, 3, 4].
          write_corners(out.key("corners"), {r.top_left, r.top_right, r.bottom_right, r.bottom_left});
          out.key("key").string(key);
        }
      },
      value.kind);
  out.end_object();
}

// An empty list still gives an empty array, and dangling entries are reported with their flag
// instead of being dropped.
void write_overrides(JsonOut& out, const std::vector<protocol::OverrideRef>& overrides) {
  out.begin_array();
  for (const auto& entry : overrides) {
    // Looked up once, because the name appears both on the entry and again inside its value.
    const std::string_view key = kOverrideKeys.at(static_cast<std::size_t>(entry.key));
    out.begin_object();
    out.key("dangling").boolean(entry.dangling);
    out.key("key").string(key);
    // The path's ids are written in stored order, as a nested array that has to be closed before
    // "value" is begun.
    out.key("path").begin_array();
    for (const auto& node : entry.path) write_id(out, node);
    out.end_array();
    write_override_value(out.key("value"), entry.value, key);
    out.end_object();
  }
  out.end_array();
}

// As with overrides, a dangling reference stays in the list and is marked, so the array has one
// entry per stored reference.
void write_style_refs(JsonOut& out, const std::vector<protocol::StyleRef>& styles) {
  out.begin_array();
  for (const auto& style : styles) {
    out.begin_object();
    out.key("dangling").boolean(style.dangling);
    write_name(out.key("kind"), kStyleKinds, style.kind);
    write_id(out.key("style"), style.style);
    out.end_object();
  }
  out.end_array();
}

void write_resolved(JsonOut& out, const protocol::ResolvedAppearance& resolved) {
  out.begin_object();
  write_or_null(out.key("cornerRadius"), resolved.corner_radius, write_corners);
  write_effects(out.key("effects"), resolved.effects);
  write_or_null(out.key("fill"), resolved.fill, write_paint_list);
  out.key("opacity").number(resolved.opacity);
  // Absent strokes leave the member out altogether, whereas an absent corner radius or fill is
  // written as null.
  if (resolved.strokes) write_strokes(out.key("strokes"), *resolved.strokes);
  out.key("text").string(resolved.text);
  write_text_spans(out.key("textSpans"), resolved.text_spans);
  out.key("visible").boolean(resolved.visible);
  out.end_object();
}

// Copies the stored behaviour into the row that write_scroll_behaviour takes. The casts go by
// number, so the domain and prototype enumerations have to list their values in the same order.
ScrollBehaviourRow behaviour_row(const domain::FrameScrollBehaviour& behaviour) {
  ScrollBehaviourRow row;
  row.snap = static_cast<prototype::BehaviourSnap>(behaviour.snap);
  row.scrollbars = static_cast<prototype::BehaviourScrollbars>(behaviour.scrollbars);
  row.bounce = behaviour.bounce;
  // Any other start leaves start_layer empty, which the writer reports as a start of type "top".
  if (const auto* layer = std::get_if<domain::ScrollStart::Layer>(&behaviour.start.kind)) row.start_layer = layer->node.uuid();
  return row;
}

// Scrolling with the parent is the default and gives no row, so write_node leaves the member out.
std::optional<ScrollPositionRow> position_row(const domain::ScrollPosition& position) {
  if (std::holds_alternative<domain::ScrollPosition::ScrollWithParent>(position.kind)) return std::nullopt;
  ScrollPositionRow row;
  // Fixed is assumed first and replaced for a sticky position. Edge, offset and until are filled
  // in only for sticky, the one kind for which the writer reads them.
  row.kind = ReadScrollPosition::Fixed;
  if (const auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&position.kind)) {
    row.kind = ReadScrollPosition::Sticky;
    row.edge = static_cast<prototype::StickyEdge>(sticky->edge);
    row.offset = sticky->offset;
    row.until = static_cast<prototype::StickyUntil>(sticky->until);
  }
  return row;
}

}  // namespace

// Members have to be added at their place in byte order, since the text sink emits them in the
// order given. Where one name begins another, the shorter goes first: "mask" before "masked_by",
// "scroll" before "scrollBehaviour". Most optional fields are written as null when absent, so that
// readers can rely on the member being there; the few exceptions are guarded by an if.
void write_node(JsonOut& out, const protocol::NodeView& node, const protocol::ProjectVersion* version) {
  out.begin_object();
  write_or_null(out.key("autoLayout"), node.auto_layout, write_auto_layout);
  out.key("blendMode").string(blend_mode_name(node.blend_mode));
  internal::write_optional_flag(out.key("clipsContent"), node.clips_content);
  out.key("constraints").begin_object();
  write_name(out.key("horizontal"), kAnchors, node.constraints.horizontal);
  write_name(out.key("vertical"), kAnchors, node.constraints.vertical);
  out.end_object();
  write_or_null(out.key("cornerRadius"), node.corner_radius, write_corners);
  out.key("depth").unsigned_integer(node.depth);
  write_effects(out.key("effects"), node.effects);
  write_export_settings(out.key("exports"), node.exports);
  write_or_null(out.key("fill"), node.fill, write_paint_list);
  write_id(out.key("handle"), node.handle);
  out.key("height").number(node.height);
  write_or_null(out.key("imageAsset"), node.image_asset, [](JsonOut& o, const auto& asset) { o.string(asset.to_string()); });
  write_or_null(out.key("imageSourceName"), node.image_source_name, [](JsonOut& o, const auto& name) { o.string(name); });
  // The template argument is spelled out because write_or_null cannot deduce a writer from the
  // bare name of a function template.
  write_or_null(out.key("instanceScene"), node.instance_scene, write_id<domain::SceneId>);
  out.key("kind").string(node.kind);
  out.key("layoutPosition").string(node.layout_position == domain::LayoutPosition::Auto ? "auto" : "absolute");
  out.key("locked").boolean(node.locked);
  out.key("mask").boolean(node.mask);
  // Left out when no mask applies, unlike "parent", which is null for a node without one.
  if (node.masked_by) write_id(out.key("masked_by"), *node.masked_by);
  out.key("name").string(node.name);
  if (node.note_kind) write_name(out.key("noteKind"), kNoteKinds, *node.note_kind);
  out.key("opacity").number(node.opacity);
  write_overrides(out.key("overrides"), node.overrides);
  write_or_null(out.key("parent"), node.parent, write_id<domain::NodeId>);
  out.key("placed").boolean(node.placed);
  write_or_null(out.key("resolvedAppearance"), node.resolved_appearance, write_resolved);
  out.key("resolvedHeight").number(node.resolved_height);
  out.key("resolvedWidth").number(node.resolved_width);
  out.key("resolvedX").number(node.resolved_x);
  out.key("resolvedY").number(node.resolved_y);
  out.key("rotationDegrees").number(node.rotation_degrees);
  out.key("scaleX").number(node.scale_x);
  out.key("scaleY").number(node.scale_y);
  write_or_null(out.key("scroll"), node.scroll, [](JsonOut& o, auto axis) { write_name(o, kScrollAxes, axis); });
  // Both scroll members are rare and left out at their defaults.
  if (node.scroll_behaviour && !(*node.scroll_behaviour == domain::FrameScrollBehaviour{})) {
    // This arrives as a finished value, so it goes in through value(), which in the text sink
    // still shortens its floats.
    out.key("scrollBehaviour").value(write_scroll_behaviour(behaviour_row(*node.scroll_behaviour)));
  }
  // The row exists only for fixed and sticky positions.
  if (auto position = position_row(node.scroll_position)) out.key("scrollPosition").value(write_scroll_position(*position));
  write_or_null(out.key("shape"), node.shape, write_shape);
  out.key("sizing").begin_object();
  write_sizing_axis(out.key("height"), node.sizing.height);
  write_sizing_axis(out.key("width"), node.sizing.width);
  out.end_object();
  out.key("strokeSupported").boolean(node.stroke_supported);
  write_strokes(out.key("strokes"), node.strokes);
  write_style_refs(out.key("styles"), node.styles);
  out.key("text").string(node.text);
  write_or_null(out.key("textBlock"), node.text_block, write_text_block);
  write_text_spans(out.key("textSpans"), node.text_spans);
  // The stamp is passed by pointer, and null, the default, means no "version" member.
  if (version != nullptr) write_version(out.key("version"), *version);
  out.key("visible").boolean(node.visible);
  out.key("width").number(node.width);
  out.key("x").number(node.x);
  out.key("y").number(node.y);
  out.end_object();
}

// Passes no version, so the value form never carries the stamp.
json::Value node_json(const protocol::NodeView& node) {
  return tree_of([&](JsonOut& out) { write_node(out, node); });
}

}  // namespace florn::mcp::readback
