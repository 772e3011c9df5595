/*
 * Turns the element table of a parsed SVG into scene nodes by a depth-first walk. `import_element`
 * handles one element: it resolves the style, reads geometry and transform, pushes the node and
 * recurses through `walk_children`. The shared `SvgImportContext` gathers the nodes, the running
 * count of path items and the notes on ignored features, while style, skip flag and accumulated
 * transform travel down as arguments. A parent must be pushed before its children, because a
 * provisional id doubles as the node's position in the list.
 */
#include "application/svg/internal/element_walk.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "application/svg/internal/svg_geometry.hpp"
#include "base/svg/svg_color.hpp"
#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"

namespace florn::application::svg::internal {

namespace {

// Attributes the walk does not apply and only notes by name. `style` is among them: no
// declarations are read out of it here.
constexpr std::array<std::string_view, 10> kIgnoredAttributes = {
    "filter", "mask", "clip-path", "style", "stroke-dasharray", "stroke-dashoffset", "vector-effect",
    "display", "visibility", "class",
};

// The text recorded for an element that is skipped with its subtree.
[[nodiscard]] std::optional<std::string_view> ignored_element(std::string_view name) {
  // Related elements share one text, so the report names the feature: both gradient elements give
  // "gradients".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kIgnored{{
      {"use", "use"},
      {"text", "text"},
      {"tspan", "text"},
      {"textPath", "text"},
      {"mask", "mask"},
      {"image", "images"},
      {"style", "style"},
      {"filter", "filter"},
      {"pattern", "patterns"},
      {"clipPath", "clip paths"},
      {"linearGradient", "gradients"},
      {"radialGradient", "gradients"},
  }};
  for (const auto& [element, text] : kIgnored) {
    if (element == name) return text;
  }
  return std::nullopt;
}

// Decides what the walk makes of an element: a group node, a path node, nothing for the whole
// subtree, or a refusal unless the element is already being skipped.
enum class ElementClass { Group, Shape, Hidden, Other };

// Names must match exactly, case included, so `Rect` is `Other`.
[[nodiscard]] ElementClass classify(std::string_view name) {
  if (name == "g" || name == "svg") return ElementClass::Group;
  for (const std::string_view shape : {"path", "rect", "line", "circle", "ellipse", "polyline", "polygon"}) {
    if (name == shape) return ElementClass::Shape;
  }
  for (const std::string_view hidden : {"defs", "desc", "title", "metadata"}) {
    if (name == hidden) return ElementClass::Hidden;
  }
  return ElementClass::Other;
}

// An empty optional means "no paint" and is a success; only a colour that cannot be read is an
// error. An absent attribute and `inherit` both give the parent's paint, while a `url(` value is
// noted and leaves no paint.
[[nodiscard]] base::Result<std::optional<domain::Rgba>, SvgError> read_paint(SvgImportContext& context,
                                                                             const SvgElement& element,
                                                                             std::string_view name,
                                                                             std::optional<domain::Rgba> inherited) {
  const std::string* value = element.attribute(name);
  if (value == nullptr || *value == "inherit") return inherited;
  if (value->size() >= 4 && value->starts_with("url(")) {
    context.note_unsupported(fmt::format("{} paint server", name));
    return std::nullopt;
  }
  if (*value == "none") return std::nullopt;
  const auto color = base::svg::read_color(*value);
  if (!color) return std::unexpected(SvgError::UnsupportedColour{*value});
  // Channels go from 0..255 to 0..1: 255 becomes 1.0 and 128 about 0.502.
  return domain::Rgba{color->red / 255.0F, color->green / 255.0F, color->blue / 255.0F, color->alpha / 255.0F};
}

[[nodiscard]] base::Result<InheritedStyle, SvgError> resolve_style(SvgImportContext& context,
                                                                   const SvgElement& element,
                                                                   const InheritedStyle& inherited) {
  // Starting from a copy of the parent's style is what makes an absent attribute inherit.
  InheritedStyle style = inherited;
  FLORN_TRY(style.fill, read_paint(context, element, "fill", inherited.fill));
  FLORN_TRY(style.stroke, read_paint(context, element, "stroke", inherited.stroke));
  if (const std::string* rule = element.attribute("fill-rule")) {
    if (*rule == "nonzero") {
      style.nonzero = true;
    } else if (*rule == "evenodd") {
      style.nonzero = false;
    } else if (*rule != "inherit") {
      return std::unexpected(SvgRefusal::InvalidFillRule);
    }
  }
  FLORN_TRY(const double width, length_attribute(element, "stroke-width", inherited.stroke_width));
  // Zero is accepted here; `import_element` later makes no stroke from it.
  if (width < 0.0) return std::unexpected(SvgRefusal::NegativeStrokeWidth);
  style.stroke_width = static_cast<float>(width);
  if (const std::string* cap = element.attribute("stroke-linecap")) {
    const auto read = domain::from_wire<domain::StrokeCap>(*cap);
    if (!read) return std::unexpected(SvgRefusal::InvalidStrokeLinecap);
    style.cap = *read;
  }
  if (const std::string* join = element.attribute("stroke-linejoin")) {
    const auto read = domain::from_wire<domain::StrokeJoin>(*join);
    if (!read) return std::unexpected(SvgRefusal::InvalidStrokeLinejoin);
    style.join = *read;
  }
  FLORN_TRY(const double fill_opacity, length_attribute(element, "fill-opacity", inherited.fill_opacity));
  // Out-of-range opacities are clamped, not refused: 1.5 becomes 1 and -0.2 becomes 0.
  style.fill_opacity = static_cast<float>(std::clamp(fill_opacity, 0.0, 1.0));
  FLORN_TRY(const double stroke_opacity, length_attribute(element, "stroke-opacity", inherited.stroke_opacity));
  style.stroke_opacity = static_cast<float>(std::clamp(stroke_opacity, 0.0, 1.0));
  return style;
}

// A newly made node of that name and kind. Its id is left nil: `push_node`
// gives every node of an import its provisional id, so no fresh id is drawn
// (that would cost a random read per node for nothing).
// A group hugs its children, as a group made in the editor does: with a
// fixed size of its own it would measure 0 x 0 and take no room in an auto
// layout, its drawing spilling over its neighbours.
[[nodiscard]] domain::Node new_imported_node(std::string name, domain::NodeData data) {
  domain::Node node;
  node.name = std::move(name);
  node.data = std::move(data);
  if (node.data.get_if<domain::Group>() != nullptr) {
    node.sizing.width.mode = domain::SizingMode::Hug;
    node.sizing.height.mode = domain::SizingMode::Hug;
  }
  return node;
}

[[nodiscard]] domain::NodeId push_node(SvgImportContext& context, domain::Node node,
                                       std::optional<domain::NodeId> parent) {
  // Taken before the push, so the node at index 0 gets id 1.
  const domain::NodeId id = provisional_id(context.nodes.size() + 1);
  node.id = id;
  node.parent = parent;
  if (parent) {
    // Provisional ids count from 1 in creation order.
    std::uint64_t parent_index = 0;
    // Reads back the number `provisional_id` wrote, high byte first: last bytes 01 2C give 300,
    // the node at index 299. `parent` must therefore be an id this function returned.
    for (std::size_t i = 8; i < 16; ++i) parent_index = (parent_index << 8U) | parent->bytes()[i];
    context.nodes[parent_index - 1].children.push_back(id);
  }
  context.nodes.push_back(std::move(node));
  return id;
}

[[nodiscard]] base::Result<void, SvgError> walk_children(SvgImportContext& context, const SvgElement& element,
                                                         std::optional<domain::NodeId> parent,
                                                         const InheritedStyle& style, bool skip,
                                                         const base::Affine2& accumulated) {
  // Children go in document order, and the first refusal ends the walk.
  for (const std::size_t child : element.children) {
    FLORN_TRY_VOID(import_element(context, child, parent, style, skip, accumulated));
  }
  return {};
}

[[nodiscard]] domain::Rgba with_opacity(domain::Rgba color, float opacity) {
  // Multiplied, not replaced: a colour with alpha 0.5 at opacity 0.5 ends at 0.25.
  color.alpha *= opacity;
  return color;
}

}  // namespace

// Writes `n` into the last eight bytes, lowest byte at 15, and leaves the first eight zero: 300
// puts 2C in byte 15 and 01 in byte 14. `push_node` decodes this layout, so the two must change
// together.
domain::NodeId provisional_id(std::uint64_t n) {
  domain::NodeId::Bytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8U * static_cast<unsigned>(i)));
  return domain::NodeId::from_bytes(bytes);
}

// `index` is a position in the document's element table, and `parent` is empty for the root.
// `accumulated` holds the ancestors' transforms without this element's own; it serves the
// coordinate limit, while each node stores only its local transform.
base::Result<void, SvgError> import_element(SvgImportContext& context, std::size_t index,
                                            std::optional<domain::NodeId> parent, const InheritedStyle& inherited,
                                            bool skip, const base::Affine2& accumulated) {
  const SvgElement& element = context.document.elements[index];

  // Another vocabulary's element (an editor's metadata) draws nothing: it
  // goes with its subtree, unread, and is reported where it would have
  // been drawn.
  if (const std::size_t colon = element.name.find(':'); colon != std::string::npos) {
    const std::string_view prefix = std::string_view(element.name).substr(0, colon);
    // An `svg:` or `xlink:` name goes on to the ordinary checks, where `svg:a` is refused as
    // unsupported.
    if (prefix != "svg" && prefix != "xlink") {
      if (!skip) context.note_unsupported(fmt::format("skipped foreign element {}", element.name));
      return {};
    }
  }

  for (const std::string_view name : kIgnoredAttributes) {
    const std::string* value = element.attribute(name);
    if (value != nullptr && *value != "none") context.note_unsupported(name);
  }
  if (const auto text = ignored_element(element.name)) {
    context.note_unsupported(*text);
    // Has to be set before the `Other` check below: `use`, `text` and the rest of that table
    // classify as `Other` and would otherwise be refused.
    skip = true;
  }
  // Resolved for skipped elements too, so a bad colour inside `defs` still refuses the document.
  FLORN_TRY(const InheritedStyle style, resolve_style(context, element, inherited));

  const ElementClass kind = classify(element.name);
  if (kind == ElementClass::Hidden) skip = true;
  if (kind == ElementClass::Other && !skip) return std::unexpected(SvgError::UnsupportedElement{element.name});

  if (skip) {
    // Skipped geometry is still read: its errors refuse and its items count.
    if (kind == ElementClass::Shape) {
      FLORN_TRY(const std::string data, shape_path_data(element));
      FLORN_TRY(const auto discarded, parse_path_data(context.path_items, data));
    }
    return walk_children(context, element, parent, style, true, accumulated);
  }

  domain::NodeData data{domain::Group{}};
  if (kind == ElementClass::Shape) {
    FLORN_TRY(const std::string text, shape_path_data(element));
    FLORN_TRY(auto subpaths, parse_path_data(context.path_items, text));
    domain::Path path;
    path.subpaths = std::move(subpaths);
    path.nonzero = style.nonzero;
    if (style.fill) {
      path.fill.push_back(domain::Paint{domain::Paint::Solid{with_opacity(*style.fill, style.fill_opacity), true}});
    } else if (!style.stroke || style.stroke_width == 0.0F) {
      // Neither a fill nor a visible stroke: the shape makes no node, and its children are walked
      // under the shape's own parent.
      return walk_children(context, element, parent, style, false, accumulated);
    }
    if (style.stroke && style.stroke_width > 0.0F) {
      domain::Stroke stroke =
          domain::Stroke::solid(with_opacity(*style.stroke, style.stroke_opacity), style.stroke_width);
      stroke.cap = style.cap;
      stroke.join = style.join;
      path.strokes.push_back(std::move(stroke));
    }
    data.kind = std::move(path);
  }

  // The SVG `id` serves only as the node's name. Links use provisional ids, so repeated SVG ids do
  // no harm to the tree.
  const std::string* id = element.attribute("id");
  domain::Node node = new_imported_node(id != nullptr ? *id : element.name, std::move(data));
  FLORN_TRY(const double opacity, length_attribute(element, "opacity", 1.0));
  node.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
  base::Affine2 local;
  if (const std::string* transform = element.attribute("transform")) {
    FLORN_TRY(local, parse_transform_list(*transform));
  }
  if (element.name == "svg") {
    FLORN_TRY(const base::Affine2 viewport, viewport_transform(element));
    // The right-hand factor acts first: points pass through the viewport mapping, then through the
    // element's own transform.
    local = local * viewport;
  }
  const base::Affine2 composed = accumulated * local;
  // The limit is tested on the composed matrix, so two nested `scale(4000)` groups are refused at
  // 16000000 although each passes alone.
  for (const float n : {composed.a, composed.b, composed.c, composed.d, composed.e, composed.f}) {
    if (!within_limit(n)) return std::unexpected(SvgRefusal::TransformCoordinateLimit);
  }
  // Only the local part is decomposed, since the ancestors' transforms already sit on their own
  // nodes.
  const DecomposedAffine parts = decompose_affine(local);
  domain::NodeId node_id;
  if (parts.inner.rotation == base::Quat::identity()) {
    node.transform = parts.outer;
    node_id = push_node(context, std::move(node), parent);
  } else {
    // The wrapper is pushed first so that it precedes the node it holds and has an id to serve as
    // parent. Name and opacity stay on the inner node.
    domain::Node wrapper = new_imported_node("SVG affine", domain::NodeData{domain::Group{}});
    wrapper.transform = parts.outer;
    const domain::NodeId wrapper_id = push_node(context, std::move(wrapper), parent);
    node.transform = parts.inner;
    node_id = push_node(context, std::move(node), wrapper_id);
  }
  // Children hang under the element's own node, not the wrapper, and carry on from the composed
  // transform.
  return walk_children(context, element, node_id, style, false, composed);
}

}  // namespace florn::application::svg::internal
