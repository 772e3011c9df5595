/*
 * Checks a whole scene and returns a list of problems, each pairing a dotted path into the
 * document with a message. Scene::validation_problems builds a short-lived Checker that reads the
 * scene through const references and appends to one output vector. The run goes from scene-wide
 * settings, to each node by itself with its links to parent and children, to cycles, and last to
 * reachability from the root. A problem does not end the run, so one call can report many, and one
 * bad value may break several rules. The payload rules are chosen by overload on the payload type,
 * and the shared helpers for sizes, colours, paints, strokes and radii keep the same rule alike
 * across node kinds.
 */
#include "domain/scene/scene_validation.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/math/finite.hpp"
#include "domain/geometry/finite_points.hpp"
#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/node_kind.hpp"

namespace florn::domain {

namespace {

// ---------------------------------------------------------------------------
// Messages, each written once

namespace msg {

// The first two placeholders both take the scene's kind and the third takes the camera's, as in "a
// X scene must use a X camera, not Y".
constexpr std::string_view camera_kind = "a {} scene must use a {} camera, not {}";
constexpr std::string_view camera_points = "camera position and target must be finite and distinct";
constexpr std::string_view perspective = "perspective projection requires 0 < field of view < pi and 0 < near < far";
constexpr std::string_view camera_center = "camera center must be finite";
constexpr std::string_view camera_zoom = "camera zoom must be finite and positive";
constexpr std::string_view device = "invalid prototype device setting";
constexpr std::string_view device_needs_2d = "requires a 2D scene";
constexpr std::string_view root_missing = "root {} does not exist in nodes";
constexpr std::string_view root_parent = "the root must not have a parent";
constexpr std::string_view root_payload = "the root payload must be a group";
// Text that is not UTF-8 could be written but never read back.
constexpr std::string_view not_utf8 = "text is not valid UTF-8";

constexpr std::string_view key_mismatch = "map key {} does not match node id {}";
constexpr std::string_view orphan = "only the root may have no parent";
constexpr std::string_view kind_not_legal = "a {} payload is not legal in a {} scene";
constexpr std::string_view transform_finite = "transform translation, scale and a non-zero rotation must be finite";
constexpr std::string_view transform_plane = "a 2D transform must stay on the Z=0 plane";
// The 10000 here, and the 8 strokes and 16 dash runs in later messages, are typed by hand and must
// be kept in step with max_sticky_offset, max_strokes and max_dash_runs.
constexpr std::string_view sticky_offset = "must be finite and in 0..=10000";
constexpr std::string_view opacity = "opacity must be finite and between zero and one";
constexpr std::string_view too_many_exports = "a node carries no more export settings than this build accepts";
constexpr std::string_view export_setting = "an export setting needs a scale above zero and a portable suffix";
constexpr std::string_view sizing_finite = "sizing bounds must be finite";
constexpr std::string_view effect_finite = "an effect's numbers must be finite";

constexpr std::string_view child_repeated = "child {} is listed more than once";
constexpr std::string_view child_missing = "child {} does not exist";
constexpr std::string_view child_parent = "child {} declares parent {}, not {}";
constexpr std::string_view parent_missing = "parent {} does not exist";
constexpr std::string_view parent_count = "parent {} lists this node {} times; expected exactly once";

constexpr std::string_view size = "size must be finite and non-negative";
constexpr std::string_view colour = "colour channels must be finite and between zero and one";
constexpr std::string_view paint =
    "a gradient needs finite placement and 1..=32 stops at non-decreasing positions in 0..=1";
constexpr std::string_view corner_radius = "corner radii must be finite and non-negative";
constexpr std::string_view too_many_strokes = "a node may stack at most 8 strokes";
constexpr std::string_view ring_detail =
    "this node's stroke is an analytic ring, which draws no cap, join, mitre limit or dash; only a path node draws "
    "stroke detail";
constexpr std::string_view ring_image =
    "this node's stroke is an analytic ring, which samples no texture; only a path node draws an image paint on its "
    "border";
constexpr std::string_view stroke_width = "stroke width must be finite and non-negative";
constexpr std::string_view miter_limit = "a mitre limit must be finite and at least one";
constexpr std::string_view too_many_dashes = "a dash pattern may hold at most 16 runs";
constexpr std::string_view dash_run = "a dash run must be finite and non-negative";
constexpr std::string_view dash_length = "a dash pattern needs at least one run with a length";
constexpr std::string_view dash_offset = "a dash offset must be finite";
constexpr std::string_view auto_layout_finite = "auto layout gap and padding must be finite";

constexpr std::string_view no_spans = "a paragraph must have at least one span";
constexpr std::string_view too_many_spans = "too many spans in one paragraph";
constexpr std::string_view font_size = "font size must be finite and positive";
constexpr std::string_view letter_spacing = "letter spacing must be finite";
constexpr std::string_view line_height = "line height must be finite and positive";
constexpr std::string_view paragraph_spacing = "paragraph spacing must be finite";
constexpr std::string_view text_box = "text box size must be finite";
constexpr std::string_view note_target = "a note's target point must be finite";

constexpr std::string_view path_points = "all path points and controls must be finite";
constexpr std::string_view open_contour = "an inside or outside path stroke needs every contour closed";

constexpr std::string_view box_size = "box size must be finite and positive";
constexpr std::string_view sphere = "sphere radius must be finite and positive and segments at least three";
constexpr std::string_view plane_size = "plane size must be finite and positive";
// The placeholder takes the material factor's name, giving for example "roughness must be finite
// and between zero and one".
constexpr std::string_view unit_range = "{} must be finite and between zero and one";
constexpr std::string_view light_intensity = "light intensity must be finite and non-negative";
// Shared by light ranges and the auto-rotate duration; the caller passes the words that name the
// value.
constexpr std::string_view positive = "{} must be finite and positive";
constexpr std::string_view cone_angle = "spot cone angle must be between zero and pi";
constexpr std::string_view environment_intensity = "environment intensity must be finite and non-negative";
constexpr std::string_view environment_rotation = "environment rotation must be finite";

constexpr std::string_view cycle = "hierarchy cycle reaches node {}";
constexpr std::string_view unreachable = "node is unreachable from the scene root";

}  // namespace msg

// ---------------------------------------------------------------------------
// Number rules

constexpr float pi_f32 = 3.1415927F;
// Lower bound for the squared length of a rotation, not for the length itself.
constexpr float f32_epsilon = 1.1920929e-7F;
// How far a 2D node may drift from the plane through rounding; the comparison is strict.
constexpr float plane_tolerance = 1e-5F;
constexpr std::size_t max_strokes = 8;
constexpr std::size_t max_dash_runs = 16;
constexpr std::size_t max_spans = 256;
constexpr float max_sticky_offset = 10000.0F;
constexpr float max_line_height_factor = 100.0F;
constexpr float max_line_height = 10000.0F;

bool finite(float v) { return std::isfinite(v); }
// Finite and not below zero; negative zero passes.
bool non_negative(float v) { return std::isfinite(v) && v >= 0.0F; }
// Zero, NaN and both infinities fail.
bool positive(float v) { return std::isfinite(v) && v > 0.0F; }
// Both ends are allowed, so exactly 0 and exactly 1 pass.
bool unit(float v) { return std::isfinite(v) && v >= 0.0F && v <= 1.0F; }

// One rule for the scene's own perspective camera and for camera nodes. A NaN field of view fails
// the comparisons by itself, but far needs the explicit finite test because near < infinity would
// hold. With a field of view of 1, near 0.1 and far 100 pass, while near 1 and far 1 fail.
bool projects(float field_of_view_y, float near, float far) {
  return field_of_view_y > 0.0F && field_of_view_y < pi_f32 && finite(near) && finite(far) && near > 0.0F &&
         near < far;
}

// Names a camera by the kind of scene it belongs to, so that the mismatch message compares like
// with like.
std::string_view camera_kind_name(const SceneCamera& camera) {
  return std::holds_alternative<SceneCamera::Orthographic>(camera.kind) ? scene_kind_name(SceneKind::TwoD)
                                                                        : scene_kind_name(SceneKind::ThreeD);
}

// ---------------------------------------------------------------------------
// The checker

class Checker {
 public:
  // Keeps references and copies nothing, so the scene and the output vector must outlive the
  // checker.
  Checker(const Scene& scene, std::vector<ValidationProblem>& out) : scene_(scene), nodes_(scene.nodes()), out_(out) {}

  // The order here is the order of the problems in the result. No stage depends on an earlier one
  // having passed, so each must cope with missing nodes and broken links by itself.
  void run() {
    check_scene();
    for (const auto& entry : nodes_) check_node(entry.id, *entry.node);
    check_cycles();
    check_reachable();
  }

 private:
  // For messages with placeholders. The format string is matched against the argument types at
  // compile time, which is why the messages are constexpr.
  template <typename... Args>
  void report(std::string path, fmt::format_string<Args...> message, Args&&... args) {
    out_.push_back(ValidationProblem{std::move(path), fmt::format(message, std::forward<Args>(args)...)});
  }
  // For messages without placeholders. The text is copied as it stands, so it may also be made at
  // run time, as the error from a path shape is, and braces in it mean nothing.
  void report(std::string path, std::string_view message) {
    out_.push_back(ValidationProblem{std::move(path), std::string(message)});
  }

  // Start of the paths reported for a node; callers append a member, as in "nodes.<id>.opacity".
  static std::string prefix(const NodeId& id) { return fmt::format("nodes.{}", id); }

  void check_utf8(std::string path, std::string_view text) {
    if (!base::is_valid_utf8(text)) report(std::move(path), msg::not_utf8);
  }

  // ------------------------------------------------------------ scene-wide

  void check_scene() {
    check_utf8("name", scene_.name());
    const SceneKind kind = scene_.kind();
    const SceneCamera& camera = scene_.camera();
    const bool orthographic = std::holds_alternative<SceneCamera::Orthographic>(camera.kind);
    // Both sides are booleans, so this catches a perspective camera in a 2D scene as well as an
    // orthographic one in a 3D scene.
    if (orthographic != (kind == SceneKind::TwoD)) {
      report("camera", msg::camera_kind, scene_kind_name(kind), scene_kind_name(kind),
             camera_kind_name(camera));
    }
    // The camera's numbers are checked by its own type even when that type does not suit the
    // scene, so both problems can show up together.
    if (const auto* p = std::get_if<SceneCamera::Perspective>(&camera.kind)) {
      // Equal position and target leave no direction to look in.
      if (!finite(p->position) || !finite(p->target) || p->position == p->target) {
        report("camera", msg::camera_points);
      }
      if (!projects(p->field_of_view_y, p->near, p->far)) report("camera", msg::perspective);
    }
    if (const auto* o = std::get_if<SceneCamera::Orthographic>(&camera.kind)) {
      if (!finite(o->center)) report("camera.center", msg::camera_center);
      if (!positive(o->zoom)) report("camera.zoom", msg::camera_zoom);
    }
    const PrototypeDevice& device = scene_.prototype_device();
    // The device names its own offending field, and that name becomes the path; at most one field
    // is reported per run.
    if (const auto field = device.invalid_field()) report(std::string(*field), msg::device);
    // A 3D scene must hold exactly the default device, so any changed setting is reported, even a
    // valid one.
    if (kind == SceneKind::ThreeD && !(device == PrototypeDevice{})) report("prototype_device", msg::device_needs_2d);

    const NodeId& root = scene_.root();
    const Node* node = nodes_.get(root);
    if (node == nullptr) {
      report("root", msg::root_missing, root.debug());
      // The two checks below read the root node, so there is nothing more to check without it.
      return;
    }
    if (node->parent) report(prefix(root) + ".parent", msg::root_parent);
    if (node->data.node_kind() != NodeKind::Group) report(prefix(root) + ".data", msg::root_payload);
  }

  // -------------------------------------------------------------- per node

  void check_node(const NodeId& key, const Node& node) {
    // Built from the map key and not from node.id, so the path still leads to the right entry when
    // the two differ.
    const std::string p = prefix(key);
    if (key != node.id) report(p, msg::key_mismatch, key, node.id);
    check_utf8(p + ".name", node.name);
    // The root is exempt here; check_scene holds it to the opposite rule, that it has no parent.
    if (node.id != scene_.root() && !node.parent) report(p + ".parent", msg::orphan);
    if (!node_kind_allowed(node.data.node_kind(), scene_.kind())) {
      report(p + ".data", msg::kind_not_legal, node.data.kind_name(), scene_kind_name(scene_.kind()));
    }
    check_transform(p, node.transform);
    if (const auto* sticky = std::get_if<ScrollPosition::Sticky>(&node.scroll_position.kind)) {
      // Both ends are allowed: 0 and 10000 pass, 10000.5 does not. NaN would slip through the two
      // comparisons, so finiteness is tested first.
      if (!finite(sticky->offset) || sticky->offset < 0.0F || sticky->offset > max_sticky_offset) {
        report(p + ".scrollPosition.offset", msg::sticky_offset);
      }
    }
    if (!unit(node.opacity)) report(p + ".opacity", msg::opacity);
    check_exports(p, node.exports);
    check_effects(p, node.effects);
    check_sizing(p, node.sizing);
    check_payload(p, node.data);
    check_children(p, key, node);
    check_parent(p, key, node);
  }

  void check_transform(const std::string& p, const Transform3& t) {
    const base::Quat& r = t.rotation;
    const bool components_finite = finite(t.translation) && finite(r) && finite(t.scale);
    // A rotation need not have unit length, only a length clearly above zero. The identity (0, 0,
    // 0, 1) gives 1 and passes; (0.0003, 0, 0, 0) gives about 9e-8, below the bound of about
    // 1.2e-7, and is reported.
    const float length_squared = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // Written as a negated "greater than" so that a NaN length counts as a failure; a plain "less
    // or equal" would be false for NaN.
    if (!components_finite || !(length_squared > f32_epsilon)) report(p + ".transform", msg::transform_finite);
    // The plane rule below holds for 2D scenes alone; a 3D node may move and turn freely.
    if (scene_.kind() != SceneKind::TwoD) return;
    // A turn within the plane changes only the z and w parts of the quaternion, so x and y must
    // stay near zero. A quarter turn about X has x near 0.707 and is reported. The negated
    // comparisons make NaN fail here too, so a NaN z in a 2D scene yields both transform messages.
    if (!(std::fabs(t.translation.z) < plane_tolerance) || !(std::fabs(r.x) < plane_tolerance) ||
        !(std::fabs(r.y) < plane_tolerance)) {
      report(p + ".transform", msg::transform_plane);
    }
  }

  void check_exports(const std::string& p, const std::vector<ExportSetting>& exports) {
    // Going over the limit does not stop the loop, so the settings past it are checked as well.
    if (exports.size() > exports::max_settings) report(p + ".exports", msg::too_many_exports);
    for (std::size_t i = 0; i < exports.size(); ++i) {
      const ExportSetting& setting = exports[i];
      // The scale must lie above zero and may equal the maximum. Scale and suffix share one
      // message, so a setting that fails both is reported once.
      if (!positive(setting.scale) || setting.scale > exports::max_scale ||
          !exports::suffix_is_portable(setting.suffix)) {
        report(fmt::format("{}.exports[{}]", p, i), msg::export_setting);
      }
    }
  }

  // Only what could not be stored and read back: an imported blur past the
  // editor's own range still opens.
  void check_effects(const std::string& p, const std::vector<Effect>& effects) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
      if (!effect_finite(effects[i])) report(fmt::format("{}.effects[{}]", p, i), msg::effect_finite);
    }
  }

  // The two blurs have their own cases; the generic lambda takes the remaining kinds and reads
  // shadow members from them, so a new kind without those members would not compile until it gets
  // a case here.
  static bool effect_finite(const Effect& effect) {
    return std::visit(base::Overloaded{
                          [](const Effect::LayerBlur& blur) { return finite(blur.radius); },
                          [](const Effect::BackgroundBlur& blur) { return finite(blur.radius); },
                          [](const auto& shadow) {
                            // Shadow colour channels are tested for being finite and not for the 0
                            // to 1 range that check_colour applies elsewhere.
                            const Rgba& c = shadow.color;
                            return finite(shadow.offset) && finite(shadow.blur) && finite(shadow.spread) &&
                                   finite(c.red) && finite(c.green) && finite(c.blue) && finite(c.alpha);
                          },
                      },
                      effect.kind);
  }

  // Bounds that are not finite could not be stored and read back.
  void check_sizing(const std::string& p, const Sizing& sizing) {
    // A bound that is not set passes; width and height share one report.
    const auto axis_finite = [](const AxisSizing& axis) {
      return (!axis.min || finite(*axis.min)) && (!axis.max || finite(*axis.max));
    };
    if (!axis_finite(sizing.width) || !axis_finite(sizing.height)) report(p + ".sizing", msg::sizing_finite);
  }

  // --------------------------------------------------------- shared checks

  void check_size(const std::string& p, base::Vec2 size) {
    // Zero is allowed, so an empty box is valid. Two bad axes still give one report.
    if (!non_negative(size.x) || !non_negative(size.y)) report(p + ".data.size", msg::size);
  }

  void check_colour(std::string path, const Rgba& colour) {
    if (!colour.channels_in_unit_range()) report(std::move(path), msg::colour);
  }

  // `list` is the path of the list itself, as "nodes.<id>.data.paints".
  void check_paints(const std::string& list, const std::vector<Paint>& paints) {
    for (std::size_t i = 0; i < paints.size(); ++i) {
      const Paint& paint = paints[i];
      // Numbers the colours within this paint. The third stop of the gradient at index 1 is
      // reported as "[1].colors[2]" after the list's path.
      std::size_t j = 0;
      const auto colour_at = [&](const Rgba& colour) {
        check_colour(fmt::format("{}[{}].colors[{}]", list, i, j++), colour);
      };
      // Looks at colours one by one so that each bad one gets its own path, before the paint is
      // judged as a whole below.
      std::visit(
          [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, Paint::Solid>) {
              colour_at(kind.color);
            } else if constexpr (std::is_same_v<K, Paint::Gradient>) {
              for (const GradientStop& stop : kind.gradient.stops) colour_at(stop.color);
            } else if constexpr (std::is_same_v<K, Paint::MeshGradient>) {
              for (const MeshPoint& point : kind.points) colour_at(point.color);
            } else {
              // An image paint has no colour to check. The assertion makes a new paint kind fail
              // to compile here instead of being passed over silently.
              static_assert(std::is_same_v<K, Paint::Image>);
            }
          },
          paint.kind);
      // Runs whatever the colours gave, so one paint can add both colour problems and this one.
      if (!paint.is_valid()) report(fmt::format("{}[{}]", list, i), msg::paint);
    }
  }

  void check_corner_radius(std::string path, const CornerRadius& r) {
    if (!non_negative(r.top_left) || !non_negative(r.top_right) || !non_negative(r.bottom_right) ||
        !non_negative(r.bottom_left)) {
      report(std::move(path), msg::corner_radius);
    }
  }

  // Ring is passed for frames, images and scene instances, Path for path nodes; it decides whether
  // the extra limits of check_ring apply.
  enum class StrokeKind { Ring, Path };

  void check_strokes(const std::string& p, const std::vector<Stroke>& strokes, StrokeKind kind) {
    // An overlong stack is still walked to its end, so bad strokes past the limit are listed too.
    if (strokes.size() > max_strokes) report(p + ".data.strokes", msg::too_many_strokes);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      const Stroke& stroke = strokes[i];
      const std::string sp = fmt::format("{}.data.strokes[{}]", p, i);
      // The ring rules come on top of the common ones. A mitre limit of 0.5 on a frame therefore
      // gives two problems, one for stroke detail and one for the limit.
      if (kind == StrokeKind::Ring) check_ring(sp, stroke);
      if (!non_negative(stroke.width)) report(sp + ".width", msg::stroke_width);
      if (!finite(stroke.miter_limit) || stroke.miter_limit < 1.0F) report(sp + ".miterLimit", msg::miter_limit);
      check_dashes(sp, stroke.dashes);
      // A negative offset is fine, unlike a negative run length.
      if (!finite(stroke.dash_offset)) report(sp + ".dashOffset", msg::dash_offset);
      check_paints(sp + ".data.paints", stroke.paints);
    }
  }

  void check_ring(const std::string& sp, const Stroke& stroke) {
    // A ring stroke must keep these exact values. The comparison with 4.0 is exact, so a limit of
    // 4.5 is reported even though it is a valid mitre limit; several differing members still make
    // one problem.
    if (stroke.cap != StrokeCap::Butt || stroke.join != StrokeJoin::Miter || stroke.miter_limit != 4.0F ||
        !stroke.dashes.empty() || stroke.dash_offset != 0.0F) {
      report(sp, msg::ring_detail);
    }
    for (std::size_t j = 0; j < stroke.paints.size(); ++j) {
      if (!std::holds_alternative<Paint::Image>(stroke.paints[j].kind)) continue;
      report(fmt::format("{}.data.stroke.paints[{}]", sp, j), msg::ring_image);
      // One report per stroke is enough, so later image paints in the same stroke are not listed.
      return;
    }
  }

  void check_dashes(const std::string& sp, const std::vector<float>& dashes) {
    if (dashes.size() > max_dash_runs) report(sp + ".dashes", msg::too_many_dashes);
    // Tracks whether some run is above zero, since a pattern of zeros alone would make no progress
    // along the line. [4, 0] passes, [0, 0] is reported once as a whole, and [-1] gives two
    // problems: the bad run and the pattern without length.
    bool any_length = false;
    for (std::size_t k = 0; k < dashes.size(); ++k) {
      if (!non_negative(dashes[k])) report(fmt::format("{}.dashes[{}]", sp, k), msg::dash_run);
      any_length = any_length || dashes[k] > 0.0F;
    }
    // An empty list means no dashing and is valid, so it must not count as a pattern without
    // length.
    if (!dashes.empty() && !any_length) report(sp + ".dashes", msg::dash_length);
  }

  // Shared by environments and scene instances. Background kinds other than a plain colour pass
  // without a check.
  void check_background(const std::string& p, const Background& background) {
    if (const auto* colour = std::get_if<Background::Color>(&background.kind)) {
      check_colour(p + ".data.background.color", colour->color);
    }
  }

  // ----------------------------------------------------------- kind checks

  void check_payload(const std::string& p, const NodeData& data) {
    // Overload resolution picks the check_kind for the payload's type, so a new payload type needs
    // an overload before this compiles.
    std::visit([&](const auto& payload) { check_kind(p, payload); }, data.kind);
  }

  // This payload and a group have no rules of their own, but the visit still needs an overload for
  // each of them. The common checks in check_node apply to both.
  void check_kind(const std::string&, const UnknownNode&) {}
  void check_kind(const std::string&, const Group&) {}

  void check_kind(const std::string& p, const Frame& frame) {
    check_size(p, frame.size);
    check_paints(p + ".data.paints", frame.fill);
    // A frame's border is a ring, so the stroke detail a path may use is refused here.
    check_strokes(p, frame.strokes, StrokeKind::Ring);
    check_corner_radius(p + ".data.cornerRadius", frame.corner_radius);
    // Auto layout is optional. Gap and padding need only be finite, so negative values pass, and
    // the five numbers share one report.
    if (frame.auto_layout) {
      const AutoLayout& layout = *frame.auto_layout;
      const Padding& pad = layout.padding;
      if (!finite(layout.gap) || !finite(pad.top) || !finite(pad.right) || !finite(pad.bottom) ||
          !finite(pad.left)) {
        report(p + ".data.autoLayout", msg::auto_layout_finite);
      }
    }
  }

  void check_kind(const std::string& p, const Text& text) {
    if (text.spans.empty()) report(p + ".data.spans", msg::no_spans);
    // An overlong paragraph is reported and its spans are still checked one by one.
    if (text.spans.size() > max_spans) report(p + ".data.spans", msg::too_many_spans);
    for (std::size_t i = 0; i < text.spans.size(); ++i) {
      const TextStyle& style = text.spans[i].style;
      check_utf8(fmt::format("{}.data.spans[{}].text", p, i), text.spans[i].text);
      const std::string sp = fmt::format("{}.data.spans[{}].style", p, i);
      check_utf8(sp + ".family", style.family);
      // Unlike box sizes, a font size of zero is refused.
      if (!positive(style.size)) report(sp + ".size", msg::font_size);
      check_colour(sp + ".color", style.color);
      // Negative spacing is allowed and tightens the text.
      if (!finite(style.letter_spacing)) report(sp + ".letterSpacing", msg::letter_spacing);
    }
    // Folds the line height variants into one yes or no, so the report below is written once. Auto
    // carries no number and passes; the other two have inclusive upper limits, one for a factor
    // and one for an absolute value.
    const bool line_height_ok = std::visit(
        [](const auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, LineHeight::Auto>) {
            return true;
          } else if constexpr (std::is_same_v<K, LineHeight::Multiple>) {
            return non_negative(kind.factor) && kind.factor <= max_line_height_factor;
          } else {
            static_assert(std::is_same_v<K, LineHeight::Absolute>);
            return non_negative(kind.value) && kind.value <= max_line_height;
          }
        },
        text.line_height.kind);
    if (!line_height_ok) report(p + ".data.lineHeight", msg::line_height);
    if (!finite(text.paragraph_spacing)) report(p + ".data.paragraphSpacing", msg::paragraph_spacing);
    if (!finite(text.size)) report(p + ".data.size", msg::text_box);
  }

  void check_kind(const std::string& p, const Note& note) {
    check_utf8(p + ".data.text", note.text);
    for (std::size_t i = 0; i < note.thread.size(); ++i) {
      const CommentMessage& message = note.thread[i];
      const std::string mp = fmt::format("{}.data.thread[{}]", p, i);
      check_utf8(mp + ".author", message.author);
      check_utf8(mp + ".time", message.time);
      check_utf8(mp + ".text", message.text);
      // The lines share one path without an index, so two bad lines give two problems that look
      // the same.
      for (const std::string& line : message.activity) check_utf8(mp + ".activity", line);
      if (message.turn) check_utf8(mp + ".turn", *message.turn);
    }
    // The target is optional; a note without one has nothing to check here.
    if (note.target && !finite(note.target->point)) report(p + ".data.target.point", msg::note_target);
  }

  void check_kind(const std::string& p, const Path& path) {
    if (path.shape) {
      // A shape judges its own parameters and supplies the message, so this text does not come
      // from the list at the top.
      if (auto valid = path.shape->validate(); !valid) report(p + ".data.shape", valid.error().message());
      if (path.shape_size) check_size(p, *path.shape_size);
    }
    for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
      // One report per subpath, however many of its points are bad.
      if (!points_finite(path.subpaths[i])) report(fmt::format("{}.data.subpaths[{}]", p, i), msg::path_points);
    }
    check_paints(p + ".data.paints", path.fill);
    check_strokes(p, path.strokes, StrokeKind::Path);
    // The closed-contour rule needs both a stroke and an open contour; a path that lacks either is
    // done here.
    if (path.subpaths.empty() || path.strokes.empty() || !has_open_contour(path.subpaths)) return;
    for (std::size_t i = 0; i < path.strokes.size(); ++i) {
      // A centred stroke needs no inside or outside, so open contours are fine for it. With one
      // open contour and strokes aligned centre and inside, only strokes[1].alignment is reported.
      // One open contour is enough to affect the strokes of the whole path, even when its other
      // contours are closed.
      if (path.strokes[i].alignment == StrokeAlignment::Center) continue;
      report(fmt::format("{}.data.strokes[{}].alignment", p, i), msg::open_contour);
    }
  }


  // A subpath without segments draws no contour and does not count.
  static bool has_open_contour(const std::vector<Subpath>& subpaths) {
    for (const Subpath& subpath : subpaths) {
      if (!subpath.segments.empty() && !subpath.closed) return true;
    }
    return false;
  }

  void check_kind(const std::string& p, const Image& image) {
    check_size(p, image.size);
    check_strokes(p, image.strokes, StrokeKind::Ring);
    check_corner_radius(p + ".data.cornerRadius", image.corner_radius);
  }

  void check_kind(const std::string& p, const Mesh& mesh) {
    std::visit(
        [&](const auto& source) {
          using K = std::decay_t<decltype(source)>;
          if constexpr (std::is_same_v<K, MeshSource::Box>) {
            // Solid sizes must be above zero, so check_size, which lets zero through, is not used
            // here.
            if (!positive(source.size.x) || !positive(source.size.y) || !positive(source.size.z)) {
              report(p + ".data.source.size", msg::box_size);
            }
          } else if constexpr (std::is_same_v<K, MeshSource::Sphere>) {
            // Fewer than three segments cannot close a ring around the sphere.
            if (!positive(source.radius) || source.segments < 3) report(p + ".data.source", msg::sphere);
          } else if constexpr (std::is_same_v<K, MeshSource::Plane>) {
            if (!positive(source.size.x) || !positive(source.size.y)) report(p + ".data.source.size", msg::plane_size);
          } else {
            // An imported mesh has no dimensions to check here, and the assertion forces a new
            // source kind to be handled above.
            static_assert(std::is_same_v<K, MeshSource::Imported>);
          }
        },
        mesh.source.kind);
    const Material& material = mesh.material;
    check_colour(p + ".data.material.baseColor", material.base_color);
    check_colour(p + ".data.material.emissive", material.emissive);
    // Each name serves both as the last part of the path and as the subject of the message, so a
    // metallic of 1.2 is reported at ".data.material.metallic" as "metallic must be finite and
    // between zero and one".
    const std::pair<std::string_view, float> factors[] = {
        {"metallic", material.metallic}, {"roughness", material.roughness}, {"opacity", material.opacity}};
    for (const auto& [name, value] : factors) {
      if (!unit(value)) report(fmt::format("{}.data.material.{}", p, name), msg::unit_range, name);
    }
  }

  void check_kind(const std::string& p, const Light& light) {
    check_colour(p + ".data.color", light.color);
    if (!non_negative(light.intensity)) report(p + ".data.intensity", msg::light_intensity);
    // Point and spot lights share the range rule; lights of other kinds skip both tests below and
    // are checked for colour and intensity alone.
    const auto check_range = [&](float range) {
      if (!positive(range)) report(p + ".data.kind.range", msg::positive, "light range");
    };
    if (const auto* point = std::get_if<LightKind::Point>(&light.kind.kind)) check_range(point->range);
    if (const auto* spot = std::get_if<LightKind::Spot>(&light.kind.kind)) {
      check_range(spot->range);
      // Both ends are excluded: 0 fails the first test and pi_f32 itself fails the second.
      if (!positive(spot->cone_angle) || !(spot->cone_angle < pi_f32)) {
        report(p + ".data.kind.coneAngle", msg::cone_angle);
      }
    }
  }

  void check_kind(const std::string& p, const Camera& camera) {
    if (!projects(camera.field_of_view_y, camera.near, camera.far)) report(p + ".data", msg::perspective);
  }

  void check_kind(const std::string& p, const Environment& environment) {
    if (!non_negative(environment.intensity)) report(p + ".data.intensity", msg::environment_intensity);
    // Any finite angle passes, with no need to be brought into one full turn first.
    if (!finite(environment.rotation)) report(p + ".data.rotation", msg::environment_rotation);
    check_background(p, environment.background);
  }

  void check_kind(const std::string& p, const SceneInstance& instance) {
    check_size(p, instance.size);
    // No value means the check is skipped; a value that is set must be above zero, since zero
    // seconds is not a usable duration.
    if (instance.auto_rotate_seconds && !positive(*instance.auto_rotate_seconds)) {
      report(p + ".data.autoRotateSeconds", msg::positive, "auto-rotate duration");
    }
    check_background(p, instance.background);
    check_strokes(p, instance.strokes, StrokeKind::Ring);
    check_corner_radius(p + ".data.cornerRadius", instance.corner_radius);
    check_overrides(p, instance.overrides);
  }

  // Each override in table order (the order the document stores them in),
  // at the member its stored form writes: a fill of enabled solid paints
  // as "colors", any other fill as "paints".
  void check_overrides(const std::string& p, const Overrides& overrides) {
    std::size_t k = 0;
    for (const auto& [entry, value] : overrides) {
      // The index moves on for each entry, whatever kind it is, so it matches the entry's place in
      // the table and not its place among overrides of the same kind.
      const std::string op = fmt::format("{}.data.overrides[{}]", p, k++);
      std::visit(base::Overloaded{
                     [&](const OverrideValue::Text& text) { check_utf8(op + ".content", text.text); },
                     [&](const OverrideValue::Fill& fill) {
                       // Yields colours when the fill can be written in the short form and nothing
                       // otherwise. A bad second colour is then reported at ".colors[1]", while in
                       // the long form a bad solid in the second paint is at
                       // ".paints[1].colors[0]".
                       const auto colours = solid_paint_colors(fill.paints);
                       if (!colours) {
                         check_paints(op + ".paints", fill.paints);
                         // Leaves this lambda only; the loop goes on with the next override.
                         return;
                       }
                       for (std::size_t j = 0; j < colours->size(); ++j) {
                         check_colour(fmt::format("{}.colors[{}]", op, j), (*colours)[j]);
                       }
                     },
                     [](const OverrideValue::Visible&) {},
                     [&](const OverrideValue::Opacity& opacity) {
                       if (!unit(opacity.opacity)) report(op + ".opacity", msg::opacity);
                     },
                     [&](const OverrideValue::CornerRadius& radius) {
                       check_corner_radius(op + ".radius", radius.radius);
                     },
                 },
                 value.kind);
    }
  }

  // ------------------------------------------------------------ tree links

  void check_children(const std::string& p, const NodeId& key, const Node& node) {
    // Starts empty for each parent, so it finds repeats within one list. A child listed by two
    // different parents shows up through the parent comparison below.
    std::unordered_set<NodeId> seen;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      const NodeId& child_id = node.children[i];
      const std::string path = fmt::format("{}.children[{}]", p, i);
      // Does not skip the rest: a repeated child that is also missing or names another parent gets
      // those problems too, at each place it is listed.
      if (!seen.insert(child_id).second) report(path, msg::child_repeated, child_id);
      const Node* child = nodes_.get(child_id);
      if (child == nullptr) {
        report(path, msg::child_missing, child_id);
        continue;
      }
      // A child without a parent compares unequal to the key, so orphans listed here fall through
      // to the report.
      if (child->parent == key) continue;
      const std::string declared = child->parent ? fmt::format("Some({})", child->parent->debug()) : "None";
      report(path, msg::child_parent, child_id, declared, key);
    }
  }

  void check_parent(const std::string& p, const NodeId& key, const Node& node) {
    // A root without a parent ends here. Any other node without one has already been reported by
    // check_node.
    if (!node.parent) return;
    const Node* parent = nodes_.get(*node.parent);
    if (parent == nullptr) {
      report(p + ".parent", msg::parent_missing, *node.parent);
      return;
    }
    // The other half of check_children: that one follows links down and asks the child, this one
    // follows the link up and asks the parent. Together they demand that both sides agree.
    const std::uint64_t listed = times_listed(*node.parent, *parent, key);
    // Zero means the parent does not know this node, and two or more that it lists it repeatedly.
    // For a list [a, b, a], node a is reported with a count of 2 and b is fine; check_children
    // also flags the second a at children[2].
    if (listed != 1) report(p + ".parent", msg::parent_count, *node.parent, listed);
  }

  // How often `parent` lists `child`. Each parent's list is counted once
  // and kept, so a parent with many children costs its list length in all.
  std::uint64_t times_listed(const NodeId& parent_id, const Node& parent, const NodeId& child) {
    // The insertion tells in one lookup whether this parent has been counted. The stored counts
    // hold as long as the children lists stay unchanged, so the scene must not be edited during a
    // run.
    auto [it, fresh] = listed_.try_emplace(parent_id);
    if (fresh) {
      for (const NodeId& id : parent.children) ++it->second[id];
    }
    const auto found = it->second.find(child);
    return found == it->second.end() ? 0 : found->second;
  }

  // ----------------------------------------------------------- whole tree

  // Depth-first over children lists with an explicit stack, so neither a
  // cycle nor a very deep tree can exhaust the call stack.
  void check_cycles() {
    // A node missing from the map has not been seen yet. InProgress means it is on the stack now,
    // Finished that everything below it has been walked.
    enum class State : std::uint8_t { InProgress, Finished };
    std::unordered_map<NodeId, State> states;
    struct Visit {
      NodeId id;
      const Node* node;
      // Index of the child to look at next, so the walk can resume in a list after coming back
      // from a child.
      std::size_t next = 0;
    };
    std::vector<Visit> stack;
    // Starts from each unseen node and not just the root, so a cycle cut off from the root is
    // found as well.
    for (const auto& entry : nodes_) {
      if (states.contains(entry.id)) continue;
      states.emplace(entry.id, State::InProgress);
      stack.push_back(Visit{entry.id, &*entry.node});
      while (!stack.empty()) {
        Visit& top = stack.back();
        // The children have all been walked, so the node leaves the current path. This also ends a
        // node without children at once.
        if (top.next == top.node->children.size()) {
          states[top.id] = State::Finished;
          stack.pop_back();
          continue;
        }
        // Copied, and the index moved on, before anything is pushed: a push may move the stack's
        // elements and leave `top` dangling. That is also why the loop continues right after
        // pushing.
        const NodeId child_id = top.node->children[top.next++];
        const Node* child = nodes_.get(child_id);
        // check_children has already reported the missing node.
        if (child == nullptr) continue;
        const auto [state, fresh] = states.try_emplace(child_id, State::InProgress);
        if (fresh) {
          stack.push_back(Visit{child_id, child});
          continue;
        }
        // The child is on the current path, so this link closes a loop. If A lists B and B lists
        // A, starting at A gives one report at A's children. A Finished child was merely reached
        // by a second way, which is no cycle, so nodes with two parents are not reported here.
        if (state->second == State::InProgress) {
          report(fmt::format("nodes.{}.children", child_id), msg::cycle, child_id);
        }
      }
    }
  }

  // Follows children lists from the root, not parent links, so a node that names a parent which
  // does not list it can still be unreachable.
  void check_reachable() {
    std::unordered_set<NodeId> reached;
    std::vector<const Node*> pending;
    // With no root node nothing is reached, and each node in the scene is then reported as
    // unreachable beside the missing root.
    if (const Node* root = nodes_.get(scene_.root())) {
      reached.insert(scene_.root());
      pending.push_back(root);
    }
    while (!pending.empty()) {
      const Node* node = pending.back();
      pending.pop_back();
      for (const NodeId& child_id : node->children) {
        const Node* child = nodes_.get(child_id);
        // Marking on insertion, before the child is walked, puts each node on the list at most
        // once, so a cycle cannot keep the loop running.
        if (child == nullptr || !reached.insert(child_id).second) continue;
        pending.push_back(child);
      }
    }
    // Reports in the scene's own node order, because the set has no stable order of its own.
    for (const auto& entry : nodes_) {
      if (!reached.contains(entry.id)) report(prefix(entry.id), msg::unreachable);
    }
  }

  const Scene& scene_;
  const OrderedNodes& nodes_;
  std::vector<ValidationProblem>& out_;
  // Per parent, how many times each child id stands in its list; filled by times_listed on first
  // use and kept for the life of the checker.
  std::unordered_map<NodeId, std::unordered_map<NodeId, std::uint64_t>> listed_;
};

}  // namespace

// An empty result means that no rule was broken. The checker is a temporary and lives only for
// this call, so each call counts and walks the scene afresh.
std::vector<ValidationProblem> Scene::validation_problems() const {
  std::vector<ValidationProblem> problems;
  Checker(*this, problems).run();
  return problems;
}

std::vector<ValidationProblem> validation_problems(const Scene& scene) { return scene.validation_problems(); }

}  // namespace florn::domain
