// One node of the exported tree as one HTML element and one CSS rule:
// position, sizes and flex behaviour, transform, flex container, text
// styling, images, instanced scenes, and clips from masks below it.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "application/html/internal/html_writer.hpp"
#include "base/text/format.hpp"
#include "domain/layout/resolve.hpp"

namespace florn::application::html::internal {

namespace {

using domain::SizingMode;

[[nodiscard]] std::string_view weight_css(domain::FontWeight weight) {
  switch (weight) {
    case domain::FontWeight::Thin: return "100";
    case domain::FontWeight::ExtraLight: return "200";
    case domain::FontWeight::Light: return "300";
    case domain::FontWeight::Regular: return "400";
    case domain::FontWeight::Medium: return "500";
    case domain::FontWeight::SemiBold: return "600";
    case domain::FontWeight::Bold: return "700";
    case domain::FontWeight::ExtraBold: return "800";
    case domain::FontWeight::Black: return "900";
  }
  std::unreachable();
}

// Serves two layouts of the same declarations: one per line and indented for the element's own
// rule, or all on one line for a span's rule.
[[nodiscard]] std::string span_declarations(const domain::TextStyle& style, std::string_view separator,
                                            std::string_view indent) {
  return fmt::format(
      "{1}font-family: {2};{0}{1}font-size: {3};{0}{1}font-weight: {4};{0}{1}font-style: {5};{0}"
      "{1}letter-spacing: {6};{0}{1}color: {7};{0}",
      separator, indent, css_string(style.family), css_length(style.size), weight_css(style.weight),
      style.style == domain::FontStyle::Italic ? "italic" : "normal", css_length(style.letter_spacing),
      css_color(style.color));
}

[[nodiscard]] bool is_flex_container(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  return frame != nullptr && frame->auto_layout.has_value();
}

[[nodiscard]] const domain::AxisSizing& axis_sizing(const domain::Node& node, bool horizontal) {
  return horizontal ? node.sizing.width : node.sizing.height;
}

// Guards the result of a matrix inversion: one NaN or infinite coefficient makes the whole
// transform unusable.
[[nodiscard]] bool all_finite(const base::Affine2& m) {
  for (const float n : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (!std::isfinite(n)) return false;
  }
  return true;
}

// Stands in for a flow child that draws nothing, such as a mask or a note, but still holds its
// slot in the layout. Without it the following siblings would move up by its size and one gap.
// flex:none keeps the size fixed.
[[nodiscard]] std::string placeholder(float width, float height) {
  return fmt::format(
      "<div aria-hidden=\"true\" style=\"visibility:hidden;position:relative;flex:none;width:{};height:{}\"></div>",
      css_length(width), css_length(height));
}

// The drawn main's geometry (boxes and strokes, no effects) in its root's
// own space, where the root's element places its children: every visible
// node with a box of its own, masks and notes left out.
void geometry_bounds(const domain::Scene& scene, const domain::layout::Resolved& resolved, const domain::NodeId& id,
                     const base::Affine2& parent, std::size_t depth, std::optional<std::array<float, 4>>& bounds) {
  const domain::Node* node = scene.node(id);
  // Returning here leaves out the whole subtree, not just this node.
  if (node == nullptr || !node->visible || node->mask || is_note(*node) || depth > kMaxDepth) return;
  const auto box = resolved.get(id);
  base::Affine2 local = node->transform.to_affine_2d();
  // The resolved position replaces the transform's own translation; rotation, scale and skew are
  // kept.
  if (box) {
    local.e = box->x;
    local.f = box->y;
  }
  // The root's transform is ignored because write_node writes none for a root element either; the
  // two must agree or the fit would be off.
  const base::Affine2 placed = depth == 0 ? parent : parent * local;
  const auto kind = node->data.node_kind();
  const bool boxed = kind == domain::NodeKind::Frame || kind == domain::NodeKind::Text ||
                     kind == domain::NodeKind::Path || kind == domain::NodeKind::Image ||
                     kind == domain::NodeKind::SceneInstance;
  // Other kinds, such as groups, add no area themselves but still pass their placement on to their
  // children.
  if (box && boxed) {
    float reach = 0.0F;
    if (const auto* path = node->data.get_if<domain::Path>()) {
      reach = path->stroke_outset();
    } else if (const auto* frame = node->data.get_if<domain::Frame>()) {
      reach = domain::strokes_outset(frame->strokes);
    } else if (const auto* image = node->data.get_if<domain::Image>()) {
      reach = domain::strokes_outset(image->strokes);
    } else if (const auto* instance = node->data.get_if<domain::SceneInstance>()) {
      reach = domain::strokes_outset(instance->strokes);
    }
    // A non-finite stroke reach is dropped so that it cannot spoil the bounds of the whole scene.
    if (!std::isfinite(reach)) reach = 0.0F;
    const float x0 = box->origin.x - reach;
    const float y0 = box->origin.y - reach;
    const float x1 = box->origin.x + box->width + reach;
    const float y1 = box->origin.y + box->height + reach;
    // All four corners are needed, because a turned box no longer lies along the axes. For a 10 by
    // 10 square turned by 45 degrees, the top left and bottom right corners alone would give a
    // width of 0 instead of about 14.1.
    for (const base::Vec2 corner : {base::Vec2{x0, y0}, base::Vec2{x1, y0}, base::Vec2{x0, y1}, base::Vec2{x1, y1}}) {
      const base::Vec2 p = placed.transform_point(corner);
      // Starts from the first corner found, so the origin is not counted unless something lies
      // there. The bounds stay empty if no node qualifies.
      if (!bounds) bounds = std::array<float, 4>{p.x, p.y, p.x, p.y};
      auto& [min_x, min_y, max_x, max_y] = *bounds;
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  }
  for (const domain::NodeId& child : node->children) geometry_bounds(scene, resolved, child, placed, depth + 1, bounds);
}

// The instanced main's element fitted into the instance's box as the canvas
// fits it: its geometry scaled evenly to the box and centred in it. The
// element as it is when it already fits.
[[nodiscard]] std::string fitted_main(const domain::Scene& main, const domain::layout::Resolved& resolved,
                                      base::Vec2 size, std::string element) {
  std::optional<std::array<float, 4>> bounds;
  geometry_bounds(main, resolved, main.root(), base::Affine2::identity(), 0, bounds);
  if (!bounds) return element;
  const auto [min_x, min_y, max_x, max_y] = *bounds;
  const float width = max_x - min_x;
  const float height = max_y - min_y;
  // The negated comparisons also catch NaN, and an extent of zero is kept out of the divisions
  // below.
  if (!(width > 0.0F) || !(height > 0.0F)) return element;
  // The smaller ratio keeps all of the geometry within the box. Geometry 200 by 100 starting at x
  // = -10, y = 0 in a 100 by 100 box gives s = 0.5, e = 0 + 5 = 5 and f = 25: full width, centred
  // vertically.
  const float s = std::min(size.x / width, size.y / height);
  if (!std::isfinite(s) || !(s > 0.0F)) return element;
  const float e = (size.x - s * width) / 2.0F - s * min_x;
  const float f = (size.y - s * height) / 2.0F - s * min_y;
  constexpr float kSame = 1e-4F;
  if (std::fabs(s - 1.0F) <= kSame && std::fabs(e) <= kSame && std::fabs(f) <= kSame) return element;
  // The wrapper is absolute at the box's corner with its transform origin there too, so the matrix
  // acts in the same coordinates in which the bounds were measured.
  return fmt::format(
      "<div style=\"position:absolute;left:0;top:0;transform-origin:0 0;transform:{}\">{}</div>",
      css_matrix(base::Affine2{s, 0.0F, 0.0F, s, e, f}), element);
}

}  // namespace

// Tells whether a visible flow child that fills this axis also has a minimum or maximum.
// write_node then fixes the resolved size of the filling children instead of letting the browser
// share out the space, since one limited child changes what is left for the others.
bool fill_siblings_limited(const domain::Scene& scene, bool horizontal, const std::vector<domain::NodeId>& children) {
  for (const domain::NodeId& id : children) {
    const domain::Node* child = scene.node(id);
    if (child == nullptr || !child->visible || child->layout_position == domain::LayoutPosition::Absolute) continue;
    const domain::AxisSizing& sizing = axis_sizing(*child, horizontal);
    if (sizing.mode == SizingMode::Fill && (sizing.min || sizing.max)) return true;
  }
  return false;
}

// Returns the element's HTML and appends its CSS to the writer, recursing through children and
// instanced scenes. Any error below ends the whole call. The rule is built up along the way and
// added to the stylesheet only at the end, so the rules of the children come before their
// parent's.
base::Result<std::string, HtmlError> write_node(HtmlWriter& writer, const NodeContext& context,
                                                const domain::NodeId& id) {
  // Depth keeps counting through instanced scenes, so a scene that reaches itself through an
  // instance ends here with an error instead of recursing without end.
  if (context.depth > kMaxDepth) return std::unexpected(failed("HTML tree depth exceeds 128"));
  const domain::Node* found = context.scene.node(id);
  if (found == nullptr) return std::unexpected(failed("HTML node missing"));
  const domain::Node& node = *found;
  // A skipped node gives empty HTML and no rule, and its children are not visited.
  if (is_skipped(node)) return std::string();
  const auto box = context.resolved.get(id);
  if (!box) return std::unexpected(failed("HTML layout box missing"));
  const std::string cls = unique_class(writer, node.name);

  // Position.
  const bool absolute = !context.is_root && (context.parent_layout == ParentLayout::None ||
                                             node.layout_position == domain::LayoutPosition::Absolute);
  // A flex item's default minimum is its content size, which could hold it above the resolved
  // size; the zero minimums lift that. Limits of the node's own are written further down and win
  // as the later declarations.
  std::string rule = fmt::format(".{} {{\n  position: {};\n  min-width: 0;\n  min-height: 0;\n  flex-shrink: 0;\n",
                                 cls, absolute ? "absolute" : "relative");
  const base::Affine2 linear = node.transform.to_affine_2d().linear();
  const base::Vec2 moved_origin = linear.transform_vector(box->origin);
  // CSS turns the element about its top left corner, but the node turns about its own origin, so
  // the box's offset from that origin has to be turned as well. With a position of (10, 20), an
  // origin of (5, 0) and a quarter turn that maps it to (0, 5), the corner is (10, 25).
  const base::Vec2 corner = base::Vec2{box->x, box->y} + moved_origin;
  // A flow child needs no offset: the flex slot is where its box starts
  // (the layout already placed its origin so that the box starts there),
  // and its content, drawn from the geometry's own origin, fills that box.
  if (absolute) rule += fmt::format("  left: {};\n  top: {};\n", css_length(corner.x), css_length(corner.y));

  // Sizes.
  const auto* frame = node.data.get_if<domain::Frame>();
  const bool is_text = node.data.get_if<domain::Text>() != nullptr;
  for (const bool horizontal : {true, false}) {
    const std::string_view axis = horizontal ? "width" : "height";
    const domain::AxisSizing& sizing = axis_sizing(node, horizontal);
    const float size = horizontal ? box->width : box->height;
    bool intrinsic = false;
    // The browser may size a hugging frame from its contents only if no visible flow child fills
    // that axis: such a child takes its size from the frame, so there would be nothing to hug. The
    // resolved length is written in that case.
    if (sizing.mode == SizingMode::Hug && frame != nullptr && frame->auto_layout) {
      intrinsic = true;
      for (const domain::NodeId& child_id : node.children) {
        const domain::Node* child = context.scene.node(child_id);
        if (child != nullptr && child->visible && child->layout_position != domain::LayoutPosition::Absolute &&
            axis_sizing(*child, horizontal).mode == SizingMode::Fill) {
          intrinsic = false;
          break;
        }
      }
    }
    rule += fmt::format("  {}: {};\n", axis, intrinsic ? std::string("max-content") : css_length(size));
    const bool main_axis = horizontal == (context.parent_direction == domain::LayoutDirection::Horizontal);
    if (sizing.mode == SizingMode::Hug && !intrinsic) {
      // A hugging text has its measured size written without a warning.
      if (!is_text) {
        add_warning(writer, node,
                    "hug size captured from domain layout: absolute/fill contents have no equivalent CSS intrinsic "
                    "size");
      }
    } else if (sizing.mode == SizingMode::Fill && !absolute && !context.is_root && main_axis) {
      const domain::Node* parent = node.parent ? context.scene.node(*node.parent) : nullptr;
      // In a wrapping row or beside a limited sibling, a resolved size of 120 becomes a fixed
      // basis of 120. Otherwise the filling children grow from a zero basis and share the free
      // space equally. The basis takes the place of the width or height written above along the
      // main axis; across it, that length stands.
      const bool frozen = context.parent_layout == ParentLayout::FlexWrap ||
                          (parent != nullptr && fill_siblings_limited(context.scene, horizontal, parent->children));
      rule += frozen ? fmt::format("  flex: 0 0 {};\n", css_length(size)) : std::string("  flex: 1 0 0px;\n");
    }
    // Must come after the zero minimum at the top of the rule, which it overrides.
    if (sizing.min) rule += fmt::format("  min-{}: {};\n", axis, css_length(*sizing.min));
    if (sizing.max) rule += fmt::format("  max-{}: {};\n", axis, css_length(*sizing.max));
  }

  // Transform.
  if (!context.is_root && linear != base::Affine2::identity()) {
    rule += fmt::format("  transform-origin: 0 0;\n  transform: {};\n", css_matrix(linear));
  }

  // Frames.
  if (frame != nullptr) {
    if (frame->clips_content) rule += "  overflow: hidden;\n";
    if (const auto& layout = frame->auto_layout) {
      // Both tables are indexed by enum value, so their order must follow the enums of the primary
      // and cross alignment.
      static constexpr std::string_view kMain[] = {"flex-start", "center", "flex-end", "space-between"};
      static constexpr std::string_view kCross[] = {"flex-start", "center", "flex-end", "stretch"};
      // align-content packs wrapped lines at the start; its default would stretch them over the
      // free cross space.
      rule += fmt::format(
          "  display: flex;\n  flex-direction: {};\n  gap: {};\n  padding: {} {} {} {};\n  justify-content: {};\n"
          "  align-items: {};\n  align-content: flex-start;\n  flex-wrap: {};\n",
          layout->direction == domain::LayoutDirection::Horizontal ? "row" : "column", css_length(layout->gap),
          css_length(layout->padding.top), css_length(layout->padding.right), css_length(layout->padding.bottom),
          css_length(layout->padding.left), kMain[static_cast<int>(layout->primary)],
          kCross[static_cast<int>(layout->cross)], layout->wrap ? "wrap" : "nowrap");
    }
  }

  // Takes the resolved box even where the width was written as max-content, because the corner
  // radii need actual numbers.
  FLORN_TRY_VOID(node_style_css(writer, node, rule, box->width, box->height));

  // Clip from a mask below this node.
  std::string prefix;
  if (context.mask) {
    // The counter is shared through the writer, so each clip gets its own id, also inside
    // instanced scenes.
    const std::string clip_id = fmt::format("florn-clip-{}", ++writer.definitions);
    const base::Affine2 placement{linear.a, linear.b, linear.c, linear.d, corner.x, corner.y};
    // A clip-path is read in the element's own space, before its transform, while the mask is
    // placed in the parent's space. The inverse brings it over: for an unturned node at (30, 10)
    // and a mask at (50, 10), the clip is shifted by (20, 0).
    const base::Affine2 clip = placement.inverse() * context.mask->placement;
    // A placement that cannot be inverted gives no usable clip; no
    // non-finite number is ever written.
    const std::string content =
        all_finite(clip) ? mask_clip_geometry(context.scene, context.resolved, *context.mask->mask, clip) : "";
    // An empty clipPath hides the element completely, so the node is still written but nothing of
    // it shows.
    if (content.empty()) add_warning(writer, node, "mask geometry cannot be expressed as an SVG clip; content clipped empty");
    // The SVG stands before the element as a sibling. Being absolute and of zero size, it takes no
    // flex slot and adds no gap.
    prefix = fmt::format(
        "<svg width=\"0\" height=\"0\" aria-hidden=\"true\" style=\"position:absolute\"><defs><clipPath id=\"{}\" "
        "clipPathUnits=\"userSpaceOnUse\">{}</clipPath></defs></svg>\n",
        clip_id, content);
    rule += fmt::format("  clip-path: url(#{});\n", clip_id);
  }

  // Content by kind.
  std::string tag = "div";
  std::string content;
  if (const auto* text = node.data.get_if<domain::Text>()) {
    // The element takes the first span's style, or the default style when the text has no spans;
    // the same size decides on the heading tag below.
    const domain::TextStyle first = text->spans.empty() ? domain::TextStyle{} : text->spans.front().style;
    rule += span_declarations(first, "\n", "  ");
    std::string line_height = "normal";
    if (const auto* multiple = std::get_if<domain::LineHeight::Multiple>(&text->line_height.kind)) {
      // The factor is written without a unit, so each span multiplies it by its own font size
      // instead of inheriting a computed length.
      line_height = css_number(multiple->factor);
    } else if (const auto* fixed = std::get_if<domain::LineHeight::Absolute>(&text->line_height.kind)) {
      line_height = css_length(fixed->value);
    }
    static constexpr std::string_view kAlign[] = {"left", "center", "right", "justify"};
    // Both values keep spaces and line breaks. Text with automatic width must not wrap at its box,
    // so it gets pre; the other modes wrap.
    rule += fmt::format("  white-space: {};\n  text-align: {};\n  line-height: {};\n",
                        text->resize == domain::TextResize::AutoWidth ? "pre" : "pre-wrap",
                        kAlign[static_cast<int>(text->align)], line_height);
    if (text->truncate != domain::TextTruncate::None) rule += "  overflow: hidden;\n";
    if (text->truncate == domain::TextTruncate::Ellipsis) {
      rule += "  text-overflow: ellipsis;\n";
      add_warning(writer, node, "multiline ellipsis uses browser text layout");
    }
    if (text->paragraph_spacing != 0.0F || text->vertical_align != domain::TextVerticalAlign::Top) {
      add_warning(writer, node, "paragraph spacing/vertical alignment depends on browser font metrics");
    }
    for (const domain::TextSpan& span : text->spans) {
      // Each span gets a class and a rule of its own, written to the stylesheet at once, ahead of
      // the rule of the element that holds it.
      const std::string span_class = unique_class(writer, fmt::format("{}-text", cls));
      std::string declarations = span_declarations(span.style, " ", "");
      writer.css += fmt::format(".{} {{ {}}}\n", span_class, declarations);
      content += fmt::format("<span class=\"{}\">{}</span>", span_class, html_escape(span.text));
    }
    const auto& headings = writer.heading_sizes;
    static constexpr std::string_view kHeadings[] = {"h1", "h2", "h3"};
    bool heading = false;
    for (std::size_t i = 0; i < 3 && i < headings.size(); ++i) {
      // The sizes must match exactly, and the index picks the tag: the first listed size gives h1,
      // the second h2, the third h3. Later sizes are not considered.
      if (first.size == headings[i]) {
        tag = kHeadings[i];
        heading = true;
        break;
      }
    }
    if (!heading) {
      if (text->content().find('\n') != std::string::npos) {
        tag = "p";
      } else {
        tag = "span";
        // Width and height have no effect on an inline box, so a span has to be made a block to
        // keep the size written above.
        rule += "  display: block;\n";
      }
    }
  } else if (const auto* path = node.data.get_if<domain::Path>()) {
    // The view box starts at the geometry's own origin, which need not be zero, so path
    // coordinates are used unshifted.
    FLORN_TRY(content, path_svg(writer, node, *path, ViewBox{box->origin.x, box->origin.y, box->width, box->height}));
  } else if (const auto* image = node.data.get_if<domain::Image>()) {
    FLORN_TRY(const std::string source, image_asset_path(writer, image->asset));
    // The picture takes its box's rounded corners.
    content = fmt::format(
        "<img src=\"{}\" alt=\"{}\" style=\"display:block;width:100%;height:100%;object-fit:fill;"
        "border-radius:inherit\">",
        source, html_escape(node.name));
  } else if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
    // Not clipped: the main's shadows and blurs reach past the box, as on
    // the canvas.
    if (const auto* color = std::get_if<domain::Background::Color>(&instance->background.kind)) {
      rule += fmt::format("  background: {};\n", css_color(color->color));
    }
    const domain::Scene* main = find_scene(writer.document, instance->scene);
    if (main == nullptr) return std::unexpected(failed("HTML instance main missing"));
    if (main->kind() != domain::SceneKind::TwoD) {
      add_warning(writer, node, "3D scene instance cannot be expressed in CSS");
    } else {
      // The overrides are applied before layout, so changed contents are measured too. The scene
      // and its layout live to the end of this block, past the write_node and fitted_main calls
      // that read them.
      const domain::MaybeOwnedScene drawn = writer.document.drawn(*main, instance->overrides);
      const domain::layout::Resolved resolved = domain::layout::resolve(*drawn, writer.measure);
      // The drawn scene's root is written as a root, so it gets no offset, flex sizing or
      // transform. No mask is passed in, because one from the outer scene is already applied to
      // the instance's own element.
      const NodeContext inner{*drawn, resolved, domain::LayoutDirection::Horizontal, ParentLayout::None, true,
                              context.depth + 1, std::nullopt};
      FLORN_TRY(content, write_node(writer, inner, drawn->root()));
      content = fitted_main(*drawn, resolved, base::Vec2{box->width, box->height}, std::move(content));
    }
  } else if (node.data.get_if<domain::Group>() == nullptr && frame == nullptr) {
    add_warning(writer, node, "node kind cannot be expressed in CSS");
  }

  // Children.
  const bool flex = is_flex_container(node);
  const ParentLayout child_layout =
      !flex ? ParentLayout::None : (frame->auto_layout->wrap ? ParentLayout::FlexWrap : ParentLayout::Flex);
  const domain::LayoutDirection direction = flex ? frame->auto_layout->direction : domain::LayoutDirection::Horizontal;
  // Holds for every sibling after the mask until another visible mask replaces it. With children
  // A, M, B, C and M a mask, A is drawn whole and B and C are clipped. Each clipped sibling gets
  // its own clip, as each has its own coordinates.
  std::optional<MaskClip> mask;
  for (const domain::NodeId& child_id : node.children) {
    const domain::Node* child = context.scene.node(child_id);
    if (child == nullptr) return std::unexpected(failed("HTML child missing"));
    const auto child_box = context.resolved.get(child_id);
    const bool in_flow = child->layout_position != domain::LayoutPosition::Absolute;
    if (is_note(*child)) {
      // The slot is kept only for a visible flow child of an auto layout; elsewhere children are
      // placed by coordinates and nothing would shift.
      if (flex && child->visible && in_flow && child_box) content += placeholder(child_box->width, child_box->height);
      continue;
    }
    if (child->mask && child->visible) {
      // Uses the same rule as geometry_bounds: the resolved position replaces the translation when
      // there is a box, and the transform's own translation serves otherwise.
      base::Affine2 placement = child->transform.to_affine_2d();
      if (child_box) {
        placement.e = child_box->x;
        placement.f = child_box->y;
      }
      // The mask itself is not written as an element; it survives only as the clip of later
      // siblings. A hidden mask does not get here and leaves the one in force unchanged.
      mask = MaskClip{child, placement};
      if (flex && in_flow && child_box) content += placeholder(child_box->width, child_box->height);
      continue;
    }
    const NodeContext child_context{context.scene, context.resolved, direction, child_layout, false,
                                    context.depth + 1, mask};
    FLORN_TRY(const std::string html, write_node(writer, child_context, child_id));
    content += html;
  }

  rule += "}\n";
  writer.css += rule;
  return fmt::format("{}<{} class=\"{}\">{}</{}>\n", prefix, tag, cls, content, tag);
}

}  // namespace florn::application::html::internal
