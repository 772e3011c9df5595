/*
 * Walks a scene's node tree and appends its drawing operators to a content stream. Each node
 * enters through draw_node_grouped, which either draws it in place or, when its opacity or blend
 * mode must act on the whole subtree, draws it into a form object first. Nodes with effects become
 * a picture supplied by the port, followed by a second walk in raster mode that adds only the text
 * and the clips it needs. Instances restart the walk in another scene. `raster_mode` and
 * `base_to_default` in the writer state are set for a nested walk and put back afterwards, also
 * when it fails.
 */
#include "application/pdf/internal/node_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "application/pdf/internal/image_xobject.hpp"
#include "application/pdf/internal/paint_fill.hpp"
#include "application/pdf/internal/stroke_writer.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/layout/resolve.hpp"
#include "domain/scene/node_setters.hpp"

namespace florn::application::pdf::internal {

namespace {

using base::Affine2;
using domain::Node;
using domain::NodeId;

// The smallest value treated as non-zero for determinants, squared lengths and extents used as
// divisors.
constexpr float kEpsilon = 1.1920929e-7F;
// The distance of a curve's control point from the box corner, as a share of the radius, that
// makes a Bezier curve follow a quarter circle. For radius 10 it is about 4.48.
constexpr float kCircleComplement = 0.44771522F;

// refused() is for limits and missing parts found here; passed() carries on an error text that
// came from another call.
PdfError refused(const char* text) { return PdfError::Refused{text}; }
PdfError passed(std::string text) { return PdfError::Passed{std::move(text)}; }

// Drawing, measuring and collecting effects all use this test, so they agree on what counts. A
// node that fails it takes its whole subtree with it.
bool draws(const Node& node) { return node.visible && node.opacity > 0.0F && !is_note(node); }

bool has_enabled_effect(const Node& node) {
  return std::any_of(node.effects.begin(), node.effects.end(),
                     [](const domain::Effect& e) { return e.enabled(); });
}

bool is_3d(const Node& node) {
  return node.data.get_if<domain::Mesh>() != nullptr ||
         node.data.get_if<domain::Camera>() != nullptr ||
         node.data.get_if<domain::Light>() != nullptr ||
         node.data.get_if<domain::Environment>() != nullptr;
}

// The box is in the node's own coordinates. The position within the parent comes from the layout's
// x and y, which node_local_transform applies. A node without a layout gets an empty box at the
// origin.
Box node_box(const Node& node, const domain::layout::Resolved& layout) {
  const auto frame = layout.get(node.id);
  if (!frame) return {};
  return {frame->origin.x, frame->origin.y, frame->width, frame->height};
}

std::optional<domain::CornerRadius> corner_radius(const Node& node) {
  if (const auto* f = node.data.get_if<domain::Frame>()) return f->corner_radius;
  if (const auto* i = node.data.get_if<domain::Image>()) return i->corner_radius;
  if (const auto* s = node.data.get_if<domain::SceneInstance>()) return s->corner_radius;
  return std::nullopt;
}

// Records every enabled effect in the subtree that a raster stands for, including those in
// instances, because the second walk in raster mode no longer looks at effects.
std::expected<void, PdfError> collect_effects(WriterState& state, const domain::Document& document,
                                              const domain::Scene& scene, const NodeId& id,
                                              std::int64_t depth) {
  if (depth > kMaxInstanceDepth) return std::unexpected(refused("PDF instance depth exceeds 64"));
  const Node* node = scene.node(id);
  if (node == nullptr) return std::unexpected(refused("missing PDF effect child"));
  if (!draws(*node)) return {};
  for (std::size_t i = 0; i < node->effects.size(); ++i) {
    if (!node->effects[i].enabled()) continue;
    // `i` is the position in the node's full list, so disabled effects before it are counted.
    state.rasterised_effects.push_back({scene.id(), id, i, node->effects[i]});
  }
  if (const auto* instance = node->data.get_if<domain::SceneInstance>()) {
    const domain::Scene* main = document.scene(instance->scene);
    if (main == nullptr) return std::unexpected(refused("missing PDF instance"));
    const auto drawn = document.drawn(*main, instance->overrides);
    if (auto done = collect_effects(state, document, *drawn, drawn->root(), depth + 1); !done) {
      return done;
    }
  }
  for (const NodeId& child : node->children) {
    if (auto done = collect_effects(state, document, scene, child, depth + 1); !done) return done;
  }
  return {};
}

std::expected<void, PdfError> draw_node(WriterState& state, PdfSyntax& content,
                                        const SceneView& view, float inherited_opacity,
                                        const NodeId& id, const Affine2& parent,
                                        const Affine2& root_to_stream, std::int64_t depth);

// The node drawn into a form object painted with its opacity and blend mode.
std::expected<void, PdfError> draw_group(WriterState& state, PdfSyntax& content,
                                         const SceneView& view, float inherited_opacity,
                                         const Node& node, const Affine2& parent,
                                         const Affine2& root_to_stream, std::int64_t depth) {
  // Opacity and blend mode are neutralised in a copy, because the finished form is painted with
  // them below. Without this they would apply twice. For a node at 0.5 under an inherited 0.8, the
  // contents are drawn at 1 and the form at 0.4, so overlapping children do not show through one
  // another.
  domain::Scene copy = view.scene;
  if (auto set = domain::set_opacity(copy, node.id, 1.0F); !set) {
    return std::unexpected(passed(set.error().message()));
  }
  if (auto set = domain::set_blend_mode(copy, node.id, domain::BlendMode::Normal); !set) {
    return std::unexpected(passed(set.error().message()));
  }
  std::optional<Rect> bounds;
  // The layout of the original scene still fits the copy, as neither change moves anything. A
  // subtree without bounds ends here, before an object number is taken.
  subtree_bounds(copy, view.layout, node.id, parent, bounds, Reach::Drawn);
  if (!bounds) return {};

  PdfSyntax form;
  const SceneView copy_view{view.document, copy, view.layout};
  const Affine2 saved = state.base_to_default;
  // A form has its own coordinate space, so placement inside it is measured from there and not
  // from the page. The saved matrix is put back before the error check, so that a failure does not
  // leave the identity behind.
  state.base_to_default = Affine2::identity();
  auto drawn = draw_node(state, form, copy_view, 1.0F, node.id, parent, root_to_stream, depth);
  state.base_to_default = saved;
  if (!drawn) return drawn;

  const Resource resource = register_resource(state, "XObject");
  PdfSyntax d;
  d.absorb(form);
  d.key("Type").name("XObject").key("Subtype").name("Form");
  d.key("BBox").numbers({bounds->min_x, bounds->min_y, bounds->max_x, bounds->max_y});
  d.key("Group").open_dict();
  // An isolated group blends its members with each other first. The node's blend mode then acts
  // once, when the finished group is painted.
  d.key("S").name("Transparency").key("I").boolean(true).key("CS").open_array();
  write_calrgb(d);
  d.close_array().close_dict();
  d.key("Resources");
  write_resource_dict(state, d, true, {"XObject", "ExtGState", "Shading", "Pattern"},
                      resource.number);
  state.writer.write_stream(resource.number, d, form.text());

  content.raw("q\n");
  write_ext_gstate(state, content, node.blend_mode, inherited_opacity * node.opacity);
  content.raw(fmt::format("/{} Do\nQ\n", resource.name));
  return {};
}

// The node placed as the renderer's raster, then walked again for its text.
std::expected<void, PdfError> draw_raster(WriterState& state, PdfSyntax& content,
                                          const SceneView& view, float inherited_opacity,
                                          const Node& node, const Affine2& parent,
                                          const Affine2& full, const Affine2& root_to_stream,
                                          std::int64_t depth) {
  const PdfTarget target{view.scene.id(), node.id};
  auto raster = state.port.rasterize_effects(view.document, target);
  if (!raster) return std::unexpected(passed(raster.error()));
  // draw_node has already opened "q" and applied `full`. That matrix is undone and
  // `root_to_stream` applied, because the raster's rectangle is given in the coordinates of the
  // scene's root.
  write_cm(content, full.inverse());
  write_cm(content, root_to_stream);
  // The backdrop target is painted with normal blending at full opacity. Any other raster gets the
  // node's blend mode and the inherited opacity; node.opacity is not applied here.
  const bool backdrop = state.backdrop_target == target;
  if (backdrop) {
    write_ext_gstate(state, content, domain::BlendMode::Normal, 1.0F);
  } else {
    write_ext_gstate(state, content, node.blend_mode, inherited_opacity);
  }
  write_image_xobject(state, content, raster->image, raster->x, raster->y, raster->width,
                      raster->height);
  // Back to the space the parent matrix starts from, as the text walk writes the node's full
  // matrix again.
  write_cm(content, root_to_stream.inverse());
  if (auto done = collect_effects(state, view.document, view.scene, node.id, depth); !done) {
    return done;
  }
  // In this mode draw_node leaves out fills, strokes and images, and starts neither a raster nor a
  // form, so this function is not entered again and clearing the flag to false afterwards is
  // right. It is cleared before the error check.
  state.raster_mode = true;
  auto text = draw_node_grouped(state, content, view, inherited_opacity, node.id, parent,
                                root_to_stream, depth);
  state.raster_mode = false;
  if (!text) return text;
  // Closes the "q" that draw_node opened, since draw_node returns straight after this call.
  content.raw("Q\n");
  return {};
}

// A scene instance's main scene, its geometry fitted into the box. The
// content is not clipped: its shadows and blurs reach past the box, as on
// the canvas.
std::expected<void, PdfError> draw_instance(WriterState& state, PdfSyntax& content,
                                            const SceneView& view, const Node& node,
                                            const domain::SceneInstance& instance,
                                            const std::string& outline, const Box& box,
                                            const Affine2& full, float opacity,
                                            std::int64_t depth) {
  if (const auto* colour = std::get_if<domain::Background::Color>(&instance.background.kind);
      colour != nullptr && !state.raster_mode) {
    const domain::Paint paint{domain::Paint::Solid{colour->color, true}};
    if (auto done = fill_with_paint(state, content, paint, node.blend_mode, outline, false, box.x,
                                    box.y, box.width, box.height, opacity);
        !done) {
      return done;
    }
  }
  const domain::Scene* main = view.document.scene(instance.scene);
  if (main == nullptr) return std::unexpected(refused("missing PDF instance main"));
  const auto drawn = view.document.drawn(*main, instance.overrides);
  // The instance's scene has a layout of its own, resolved with the overrides applied, as the
  // layout in `view` belongs to the outer scene.
  const domain::layout::Resolved layout = domain::layout::resolve(*drawn, state.port);
  std::optional<Rect> bounds;
  // Bounds are taken without effects, so a shadow does not make the content smaller.
  subtree_bounds(*drawn, layout, drawn->root(), Affine2::identity(), bounds, Reach::Strokes);
  Affine2 fit = Affine2::identity();
  if (bounds) {
    // The smaller ratio fits both directions, and the offsets centre the result. Bounds of 0 to
    // 200 by 0 to 100 in a 100 by 100 box give s = min(0.5, 1) = 0.5 and offsets 0 and 25. The
    // floors avoid a division by zero, and without any bounds the matrix stays the identity.
    const float s = std::clamp(
        std::min(box.width / std::max(bounds->max_x - bounds->min_x, kEpsilon),
                 box.height / std::max(bounds->max_y - bounds->min_y, kEpsilon)),
        0.02F, 256.0F);
    fit = {s, 0, 0, s, box.width / 2.0F - s * (bounds->min_x + bounds->max_x) / 2.0F,
           box.height / 2.0F - s * (bounds->min_y + bounds->max_y) / 2.0F};
  }
  const SceneView main_view{view.document, *drawn, layout};
  const Affine2 saved = state.base_to_default;
  // The nested walk counts its matrices from `fit`, not from the outer root, so the outer
  // placement has to be carried in the base matrix.
  state.base_to_default = saved * full;
  // `fit` is passed both as the parent and as the root's placement, so a raster inside the
  // instance is placed from the root of the instance's scene. `opacity` already includes the
  // instance node's own.
  auto done = draw_node_grouped(state, content, main_view, opacity, drawn->root(), fit, fit,
                                depth + 1);
  state.base_to_default = saved;
  return done;
}

// Draws in a fixed order: own fills, then text, image or instance content, then strokes, and last
// the children on top. `parent` leads from the parent's space to the start of the stream, and
// `depth` counts the instances entered, not the levels of children.
std::expected<void, PdfError> draw_node(WriterState& state, PdfSyntax& content,
                                        const SceneView& view, float inherited_opacity,
                                        const NodeId& id, const Affine2& parent,
                                        const Affine2& root_to_stream, std::int64_t depth) {
  const Node* found = view.scene.node(id);
  if (found == nullptr) return std::unexpected(refused("missing PDF child"));
  const Node& node = *found;
  if (!draws(node)) return {};
  if (depth > kMaxInstanceDepth) return std::unexpected(refused("PDF instance nesting exceeds 64"));
  const Affine2 full = parent * node_local_transform(node, view.layout);
  // A flattened node, with a scale of 0 for example, has nothing to show, and its matrix could not
  // be inverted further down. The negated test also catches NaN.
  if (!(std::fabs(full.a * full.d - full.c * full.b) > kEpsilon)) return {};
  const float opacity = node.opacity * inherited_opacity;

  content.raw("q\n");
  write_cm(content, full);

  if (!state.raster_mode) {
    const bool backdrop = state.backdrop_target == PdfTarget{view.scene.id(), id};
    if (has_enabled_effect(node) || backdrop || node.blend_mode == domain::BlendMode::LinearBurn ||
        node.blend_mode == domain::BlendMode::LinearDodge) {
      // The "q" above is still open at this return, and draw_raster closes it.
      return draw_raster(state, content, view, inherited_opacity, node, parent, full,
                         root_to_stream, depth);
    }
  }

  const Box box = node_box(node, view.layout);
  const std::string outline = node_outline_path(node, box.x, box.y, box.width, box.height, content);
  const auto* path = node.data.get_if<domain::Path>();
  // Only a path can ask for the even-odd rule; all other outlines use nonzero.
  const bool even_odd = path != nullptr && !path->nonzero;

  if (!state.raster_mode) {
    std::span<const domain::Paint> fills;
    if (const auto* frame = node.data.get_if<domain::Frame>()) fills = frame->fill;
    if (path != nullptr) fills = path->fill;
    // Paints go down in list order, so later ones cover earlier ones.
    for (const domain::Paint& paint : fills) {
      if (auto done = fill_with_paint(state, content, paint, node.blend_mode, outline, even_odd,
                                      box.x, box.y, box.width, box.height, opacity);
          !done) {
        return done;
      }
    }
  }

  // Text is written in both modes. It is what the walk in raster mode is for.
  if (const auto* text = node.data.get_if<domain::Text>()) {
    if (auto done = draw_text_runs(state, content, *text, box.width, box.height, node.blend_mode,
                                   opacity);
        !done) {
      return done;
    }
  } else if (const auto* image = node.data.get_if<domain::Image>()) {
    if (!state.raster_mode) {
      // An image node is painted as a single stretched image paint, so it shares the outline,
      // blending and opacity handling of ordinary fills.
      const domain::Paint paint{
          domain::Paint::Image{image->asset, domain::ImageFit::Stretch, 1.0F, true}};
      if (auto done = fill_with_paint(state, content, paint, node.blend_mode, outline, false,
                                      box.x, box.y, box.width, box.height, opacity);
          !done) {
        return done;
      }
    }
  } else if (is_3d(node)) {
    // This also holds in raster mode, so a visible 3D node below a rasterised one still ends in an
    // error.
    return std::unexpected(refused("PDF cannot export 3D content"));
  } else if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
    if (auto done = draw_instance(state, content, view, node, *instance, outline, box, full,
                                  opacity, depth);
        !done) {
      return done;
    }
  }

  // The instance's own strokes stay inside its outline.
  if (node.data.get_if<domain::SceneInstance>() != nullptr) content.raw(outline).raw("W n\n");
  // A separate "q" and "Q" keep whatever state the strokes set away from the children.
  content.raw("q\n");
  if (!state.raster_mode) {
    if (auto done = write_strokes(state, content, node_strokes(node), outline, box, even_odd,
                                  node.blend_mode, opacity, state.base_to_default * full);
        !done) {
      return done;
    }
  }
  content.raw("Q\n");

  if (const auto* frame = node.data.get_if<domain::Frame>(); frame != nullptr && frame->clips_content) {
    // Set after the fills and strokes, so it limits only the children, and before the matrix is
    // undone, because the outline is in the node's own coordinates.
    content.raw(outline).raw("W n\n");
  }
  // Each child writes its full matrix from the start of the stream, so this node's matrix must go
  // first or it would count twice. The clip stays, as only "Q" removes it.
  write_cm(content, full.inverse());

  for (const NodeId& child_id : node.children) {
    const Node* child = view.scene.node(child_id);
    if (child == nullptr) return std::unexpected(refused("missing PDF child"));
    // A mask child is not painted. Its outline clips the siblings after it until this node's "Q":
    // with children A, mask, B, C, only B and C are clipped, and a second mask narrows the clip
    // further. A hidden mask clips nothing, while its opacity is not looked at.
    if (child->mask) {
      if (child->visible && !is_note(*child)) {
        const Affine2 w = full * node_local_transform(*child, view.layout);
        write_cm(content, w);
        const Box child_box = node_box(*child, view.layout);
        content.raw(node_outline_path(*child, child_box.x, child_box.y, child_box.width,
                                      child_box.height, content));
        const auto* child_path = child->data.get_if<domain::Path>();
        content.raw(child_path != nullptr && !child_path->nonzero ? "W* n\n" : "W n\n");
        // Undoes the mask's matrix by hand, as a "Q" would drop the clip as well.
        write_cm(content, w.inverse());
      }
      continue;
    }
    if (auto done = draw_node_grouped(state, content, view, opacity, child_id, full,
                                      root_to_stream, depth);
        !done) {
      return done;
    }
  }
  content.raw("Q\n");
  return {};
}

}  // namespace

std::expected<void, PdfError> draw_node_grouped(WriterState& state, PdfSyntax& content,
                                                const SceneView& view, float inherited_opacity,
                                                const NodeId& id, const Affine2& parent,
                                                const Affine2& root_to_stream,
                                                std::int64_t depth) {
  const Node* node = view.scene.node(id);
  if (node == nullptr) return std::unexpected(refused("missing PDF child"));
  if (!draws(*node)) return {};
  // A node to be rasterised goes to draw_node directly, because its picture takes the place of the
  // whole subtree.
  const bool flagged = has_enabled_effect(*node) ||
                       state.backdrop_target == PdfTarget{view.scene.id(), id};
  // A leaf can simply multiply its opacity into its paints. A node with children or an instance
  // needs a form for that, or overlapping parts would show through one another.
  const bool plain = node->blend_mode == domain::BlendMode::Normal &&
                     (node->opacity >= 1.0F ||
                      (node->children.empty() && node->data.get_if<domain::SceneInstance>() == nullptr));
  if (state.raster_mode || flagged || plain) {
    return draw_node(state, content, view, inherited_opacity, id, parent, root_to_stream, depth);
  }
  return draw_group(state, content, view, inherited_opacity, *node, parent, root_to_stream, depth);
}

// An unset rectangle means that nothing has been measured, which differs from an empty one at the
// origin. The first point therefore creates the rectangle.
void widen(std::optional<Rect>& bounds, base::Vec2 p) {
  if (!bounds) {
    bounds = Rect{p.x, p.y, p.x, p.y};
    return;
  }
  bounds->min_x = std::min(bounds->min_x, p.x);
  bounds->min_y = std::min(bounds->min_y, p.y);
  bounds->max_x = std::max(bounds->max_x, p.x);
  bounds->max_y = std::max(bounds->max_y, p.y);
}

// Measures in the space `parent` leads to. Groups and unknown nodes have no box of their own but
// pass on their children's, and missing nodes are skipped without an error. Clips and masks are
// not considered, so the result can be larger than what shows.
void subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                    const NodeId& id, const Affine2& parent, std::optional<Rect>& bounds,
                    Reach reach) {
  const Node* node = scene.node(id);
  if (node == nullptr || !draws(*node)) return;
  const Affine2 t = parent * node_local_transform(*node, layout);
  const bool boxed = node->data.get_if<domain::UnknownNode>() == nullptr &&
                     node->data.get_if<domain::Group>() == nullptr;
  if (const auto frame = layout.get(id); boxed && frame) {
    const float effects = reach == Reach::Drawn ? effect_drawn_outset(*node) : 0.0F;
    // Added in the node's own units before the transform, so it scales with the node. A 100 by 50
    // box with an outset of 2 runs from -2 to 102 and -2 to 52.
    const float c = effects + domain::strokes_outset(node_strokes(*node));
    const float x0 = frame->origin.x - c;
    const float y0 = frame->origin.y - c;
    const float x1 = frame->origin.x + frame->width + c;
    const float y1 = frame->origin.y + frame->height + c;
    // All four corners are needed, since after a rotation any of them can be the outermost.
    for (base::Vec2 p : {base::Vec2{x0, y0}, base::Vec2{x1, y0}, base::Vec2{x0, y1},
                         base::Vec2{x1, y1}}) {
      widen(bounds, t.transform_point(p));
    }
  }
  for (const NodeId& child : node->children) {
    subtree_bounds(scene, layout, child, t, bounds, reach);
  }
}

Affine2 node_local_transform(const Node& node, const domain::layout::Resolved& layout) {
  float z = node.transform.rotation.z;
  float w = node.transform.rotation.w;
  float theta = 0.0F;
  // The rotation is a quaternion of which only z and w are used, the turn within the page. z = w =
  // 0.7071 gives atan2 = 45 degrees, doubled to 90. When both are near 0 the angle stays 0.
  const float len2 = z * z + w * w;
  if (len2 > kEpsilon) {
    const float len = std::sqrt(len2);
    z /= len;
    w /= len;
    theta = 2.0F * std::atan2(z, w);
  }
  const float sx = node.transform.scale.x;
  const float sy = node.transform.scale.y;
  Affine2 m{sx * std::cos(theta), sx * std::sin(theta), -sy * std::sin(theta),
            sy * std::cos(theta), node.transform.translation.x, node.transform.translation.y};
  if (const auto frame = layout.get(node.id)) {
    // The position from the layout replaces the node's own translation, which counts only for
    // nodes without a layout. Scale and rotation are kept.
    m.e = frame->x;
    m.f = frame->y;
  }
  return m;
}

// "cm" multiplies onto the matrix in force and does not replace it, which is why callers undo a
// step by writing its inverse.
void write_cm(PdfSyntax& content, const Affine2& m) {
  content.op({m.a, m.b, m.c, m.d, m.e, m.f}, "cm");
}

// Returns the outline as path operators without painting it, so one string can serve for fills,
// strokes and clips. A path uses its own points and ignores the box passed in.
std::string node_outline_path(const Node& node, float x, float y, float w, float h,
                              PdfSyntax& numbers_flag) {
  PdfSyntax out;
  if (const auto* path = node.data.get_if<domain::Path>()) {
    for (const domain::Subpath& sub : path->subpaths) {
      out.op({sub.start.x, sub.start.y}, "m");
      base::Vec2 current = sub.start;
      for (const domain::Segment& segment : sub.segments) {
        std::visit(
            [&](const auto& s) {
              using S = std::decay_t<decltype(s)>;
              if constexpr (std::is_same_v<S, domain::Segment::Line>) {
                out.op({s.to.x, s.to.y}, "l");
              } else if constexpr (std::is_same_v<S, domain::Segment::Quadratic>) {
                // PDF has no quadratic curves, so each becomes a cubic whose control points lie
                // two thirds of the way to the single one. From 0 over 3 to 6 they are 2 and 4.
                const base::Vec2 c1 = current + (s.control - current) * (2.0F / 3.0F);
                const base::Vec2 c2 = s.to + (s.control - s.to) * (2.0F / 3.0F);
                out.op({c1.x, c1.y, c2.x, c2.y, s.to.x, s.to.y}, "c");
              } else {
                out.op({s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.to.x, s.to.y},
                       "c");
              }
            },
            segment.kind);
        // The next quadratic segment needs the point where this one ended.
        current = segment.to();
      }
      if (sub.closed) out.raw("h\n");
    }
    numbers_flag.absorb(out);
    return std::move(out).take();
  }
  const domain::CornerRadius radius = corner_radius(node).value_or(domain::CornerRadius{});
  // No radius may exceed half the shorter side, or neighbouring corners would overlap. In a 100 by
  // 40 box a radius of 30 becomes 20, and NaN also becomes 20.
  const float limit = std::min(w, h) / 2.0F;
  auto clamp_radius = [&](float r) { return std::isnan(r) ? limit : std::min(r, limit); };
  const float r0 = clamp_radius(radius.top_left);
  const float r1 = clamp_radius(radius.top_right);
  const float r2 = clamp_radius(radius.bottom_right);
  const float r3 = clamp_radius(radius.bottom_left);
  if (r0 == 0.0F && r1 == 0.0F && r2 == 0.0F && r3 == 0.0F) {
    out.op({x, y, w, h}, "re");
  } else {
    const float k = kCircleComplement;
    // Starts after the top left corner and goes by way of the top right, bottom right and bottom
    // left. A corner with radius 0 yields a curve whose points coincide, so it stays sharp.
    out.op({x + r0, y}, "m");
    out.op({x + w - r1, y}, "l");
    out.op({x + w - k * r1, y, x + w, y + k * r1, x + w, y + r1}, "c");
    out.op({x + w, y + h - r2}, "l");
    out.op({x + w, y + h - k * r2, x + w - k * r2, y + h, x + w - r2, y + h}, "c");
    out.op({x + r3, y + h}, "l");
    out.op({x + k * r3, y + h, x, y + h - k * r3, x, y + h - r3}, "c");
    out.op({x, y + r0}, "l");
    out.op({x, y + k * r0, x + k * r0, y, x + r0, y}, "c");
    out.raw("h\n");
  }
  numbers_flag.absorb(out);
  return std::move(out).take();
}

// A note can also arrive as an unknown node that kept the type name "note"; both are left out.
bool is_note(const Node& node) {
  if (node.data.get_if<domain::Note>() != nullptr) return true;
  const auto* unknown = node.data.get_if<domain::UnknownNode>();
  return unknown != nullptr && unknown->type_name == "note";
}

// Takes the largest single reach, not the sum. A drop shadow with offset (4, -6), blur 10 and
// spread 2 gives 6 + 10 + 2 = 18. Inner shadows and background blurs add nothing here.
float effect_outset(const Node& node) {
  float outset = 0.0F;
  for (const domain::Effect& effect : node.effects) {
    if (!effect.enabled()) continue;
    if (const auto* shadow = std::get_if<domain::Effect::DropShadow>(&effect.kind)) {
      outset = std::max(outset, std::max(std::fabs(shadow->offset.x), std::fabs(shadow->offset.y)) +
                                    shadow->blur + shadow->spread);
    } else if (const auto* blur = std::get_if<domain::Effect::LayerBlur>(&effect.kind)) {
      outset = std::max(outset, blur->radius);
    }
  }
  return outset;
}

float effect_drawn_outset(const Node& node) {
  float largest = 0.0F;
  float blurs = 0.0F;
  for (const domain::Effect& effect : node.effects) {
    if (!effect.enabled()) continue;
    const auto shadow_reach = [](const auto& shadow) {
      // Counts three times the blur, as the soft edge runs on beyond the blur value. Offset (4,
      // -6), blur 10 and spread 2 give 30 + 2 + 6 = 38.
      return 3.0F * shadow.blur + std::fabs(shadow.spread) +
             std::max(std::fabs(shadow.offset.x), std::fabs(shadow.offset.y));
    };
    if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) {
      largest = std::max(largest, shadow_reach(*drop));
    } else if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) {
      largest = std::max(largest, shadow_reach(*inner));
    } else if (const auto* blur = std::get_if<domain::Effect::LayerBlur>(&effect.kind)) {
      // Layer blurs add up and widen whatever the other effects reach, while among those only the
      // largest counts. A layer blur of 5 on the shadow of 38 gives 53.
      blurs += 3.0F * blur->radius;
    } else if (const auto* backdrop = std::get_if<domain::Effect::BackgroundBlur>(&effect.kind)) {
      largest = std::max(largest, 3.0F * backdrop->radius);
    }
  }
  const float outset = std::max(largest + blurs, effect_outset(node));
  // Falls back to the smaller estimate when the sum is infinite or not a number.
  return std::isfinite(outset) ? outset : effect_outset(node);
}

// The span points into the node's own list, so the node must outlive it. Kinds without strokes,
// such as text, give an empty span.
std::span<const domain::Stroke> node_strokes(const Node& node) {
  if (const auto* f = node.data.get_if<domain::Frame>()) return f->strokes;
  if (const auto* p = node.data.get_if<domain::Path>()) return p->strokes;
  if (const auto* i = node.data.get_if<domain::Image>()) return i->strokes;
  if (const auto* s = node.data.get_if<domain::SceneInstance>()) return s->strokes;
  return {};
}

}  // namespace florn::application::pdf::internal
