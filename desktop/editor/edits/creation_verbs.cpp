// Creation verbs: one new node each (frame, note, text, empty group, scene
// instance, parametric shape, free path, icon drawn as a path), placed at
// (x, y) in its parent (the scene root when none is named) by one insert
// command; an icon bound to a colour style is a batch of two.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "application/exports/exporter_utilities.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "editor/edits/rules/edit_rules.hpp"
#include "renderer/canvas/icons/icon.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;

constexpr char kShape2d[] = "a shape needs a 2D scene";
constexpr char kShapeBounds[] = "shape position, width, height or name is out of bounds";
constexpr char kShapePositive[] = "shape width and height must be positive";
constexpr char kPath2d[] = "a path created by the 2D control surface needs a 2D scene";
constexpr char kPathBounds[] = "the path authoring request is out of bounds";
constexpr char kNoLucide[] = "attach the Lucide icons library first (attach_library)";
constexpr char kUnknownIcon[] = "unknown icon '{}'";
constexpr char kIconSize[] = "icon size must be above zero and at most 10000";
constexpr char kTextSize[] = "text size must be above zero and at most 10000";
constexpr char kNoColourStyle[] = "no colour style {} in this document";

// The bound is exclusive: coordinates, shape sizes and outline widths must stay below it, so
// 999999 passes and 1000000 is refused. The icon and text size limits below are inclusive.
constexpr float kLimit = 1000000.0F;
constexpr float kIconSizeLimit = 10000.0F;
// The type size text spans and text styles take at most.
constexpr float kTextSizeLimit = 10000.0F;
// The new text's line height, 4/3 as a 32-bit float.
constexpr float kTextLineHeight = 1.3333334F;

// The finiteness test rejects NaN and both infinities; the absolute value then applies the same
// bound on either side of zero.
bool coordinate(float value) { return std::isfinite(value) && std::fabs(value) < kLimit; }
bool colour_in_range(const domain::Rgba& c) {
  return domain::Rgba::channel_in_unit_range(c.red) && domain::Rgba::channel_in_unit_range(c.green) &&
         domain::Rgba::channel_in_unit_range(c.blue) && domain::Rgba::channel_in_unit_range(c.alpha);
}

// A new node named `name` at (x, y) of its parent, every other property at
// its default.
domain::Node placed_node(std::string_view name, domain::NodeData payload, float x, float y) {
  // The transform is reset before the translation is written, so rotation and scale come from a
  // default Transform3, and z is zero.
  domain::Node node = application::exports::new_node_named(name, std::move(payload));
  node.transform = domain::Transform3{};
  node.transform.translation = {x, y, 0.0F};
  return node;
}

// The id is copied out before the node is moved into the insert command, because the outcome must
// still name the new node as its subject. An unset parent becomes the scene root; a given one is
// passed on as it came.
EditOutcome inserted(const VerbScene& at, const E::Parent& parent, std::uint64_t index, domain::Node node) {
  const domain::NodeId id = node.id;
  return EditOutcome(id, cmd::InsertNode{at.id(), parent.value_or(at.root()), index, std::move(node)});
}

}  // namespace

EditOutcome execute(const VerbScene& at, E::NewFrame& edit) {
  domain::Node node = placed_node(edit.name.empty() ? "Frame" : edit.name,
                                  domain::NodeData{domain::Frame::with_size(edit.width, edit.height)}, edit.x, edit.y);
  // Frames, notes, texts and shapes go in at the shared append index, while groups, instances and
  // free paths use the index carried by the edit.
  return inserted(at, edit.parent, kAppend, std::move(node));
}

EditOutcome execute(const VerbScene& at, E::NewNote& edit) {
  domain::Note note;
  note.kind = edit.kind;
  note.text = std::move(edit.text);
  domain::Node node = placed_node("Note", domain::NodeData{std::move(note)}, edit.x, edit.y);
  // Of the creation verbs here, only the note sets a layout position; the others keep the node's
  // default.
  node.layout_position = domain::LayoutPosition::Absolute;
  return inserted(at, edit.parent, kAppend, std::move(node));
}

EditOutcome execute(const VerbScene& at, E::NewText& edit) {
  // The comparisons are negated so that NaN fails too: NaN > 0 is false, hence refused. Infinity
  // fails the second test, and exactly 10000 is accepted.
  if (!(edit.size > 0.0F) || !(edit.size <= kTextSizeLimit)) return protocol::Reply::refused(kTextSize);
  domain::TextSpan span;
  // Copied rather than moved, because the same text is read again below as the node's name.
  span.text = edit.text;
  span.style.family = "Inter";
  span.style.size = edit.size;
  span.style.color = domain::Rgba{0.15F, 0.15F, 0.15F, 1.0F};
  domain::Text text = domain::Text::styled(std::move(span));
  // Stored as a multiple of the type size, not a fixed distance: text of size 24 gets lines of
  // about 32.
  text.line_height = domain::LineHeight{domain::LineHeight::Multiple{kTextLineHeight}};
  domain::Node node = placed_node(edit.text.empty() ? "Text" : edit.text, domain::NodeData{std::move(text)},
                                  edit.x, edit.y);
  return inserted(at, edit.parent, kAppend, std::move(node));
}

EditOutcome execute(const VerbScene& at, E::NewGroup& edit) {
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(edit_texts::kGroup2d);
  domain::Node node =
      placed_node(edit.name.empty() ? "Group" : edit.name, domain::NodeData{domain::Group{}}, edit.x, edit.y);
  // The group payload is built without any size, so both axes are set to hug.
  node.sizing.width = domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, std::nullopt};
  node.sizing.height = domain::AxisSizing{domain::SizingMode::Hug, std::nullopt, std::nullopt};
  return inserted(at, edit.parent, edit.index, std::move(node));
}

EditOutcome execute(const VerbScene& at, E::NewInstance& edit) {
  domain::SceneInstance instance;
  // The scene handle is not looked up here. The wording for an unknown scene or an instance cycle
  // is in edit_texts::refusal.
  instance.scene = edit.scene;
  instance.size = {edit.width, edit.height};
  domain::Node node = placed_node(edit.name.empty() ? "Scene Instance" : edit.name,
                                  domain::NodeData{std::move(instance)}, edit.x, edit.y);
  return inserted(at, edit.parent, edit.index, std::move(node));
}

// The checks run from the shape's own parameters to the scene kind, then the bounds, then the
// final size, and the first failure decides the message. The outline is built after them, from the
// resolved width and height rather than from the raw request.
EditOutcome execute(const VerbScene& at, E::NewShape& edit) {
  if (auto valid = edit.shape.validate(); !valid) return protocol::Reply::refused(valid.error().message());
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(kShape2d);
  // Zero has to pass at this stage, since a request of 0 by 0 stands for the default size chosen
  // below.
  const auto size_ok = [](float v) { return std::isfinite(v) && !(v < 0.0F) && v < kLimit; };
  if (!coordinate(edit.x) || !coordinate(edit.y) || !size_ok(edit.width) || !size_ok(edit.height) ||
      base::char_count(edit.name) > edit_texts::kMaxNameChars) {
    return protocol::Reply::refused(kShapeBounds);
  }
  const bool line = std::holds_alternative<domain::Shape::Line>(edit.shape.kind);
  float width = edit.width;
  float height = edit.height;
  if (width == 0.0F && height == 0.0F) {
    width = 100.0F;
    height = line ? 0.0F : 100.0F;
  }
  // A line may be flat, so 50 by 0 is valid for it but refused for the other kinds. The width must
  // be positive in either case.
  if (!(width > 0.0F) || (!line && !(height > 0.0F))) return protocol::Reply::refused(kShapePositive);
  domain::Path path;
  path.subpaths = edit.shape.subpaths({width, height});
  // A line encloses no area to paint, so it gets a one-unit stroke in the context's line colour
  // where the other kinds get the shared shape fill.
  if (line) {
    path.strokes.push_back(domain::Stroke::solid(at.line_stroke, 1.0F));
  } else {
    path.fill = domain::Paint::one(kShapeFill);
  }
  // The parameters are kept next to the outline they produced. The stored size must be the one
  // passed to subpaths above, or the two would describe different shapes.
  path.shape = edit.shape;
  path.shape_size = base::Vec2{width, height};
  path.nonzero = true;
  // The last return serves every kind not tested above it, so a new shape kind would be named
  // "Line" until it gets its own branch.
  std::string_view fallback = std::visit(
      [](const auto& kind) -> std::string_view {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, domain::Shape::Ellipse>) return "Ellipse";
        if constexpr (std::is_same_v<K, domain::Shape::Polygon>) return "Polygon";
        if constexpr (std::is_same_v<K, domain::Shape::Star>) return "Star";
        return "Line";
      },
      edit.shape.kind);
  domain::Node node = placed_node(edit.name.empty() ? fallback : std::string_view(edit.name),
                                  domain::NodeData{std::move(path)}, edit.x, edit.y);
  return inserted(at, edit.parent, kAppend, std::move(node));
}

EditOutcome execute(const VerbScene& at, E::NewPath& edit) {
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(kPath2d);
  // An absent fill or stroke counts as valid, so a path may have either, both or neither.
  // Out-of-range colours and widths share one message with the geometry bounds.
  const bool fill_ok = !edit.fill || colour_in_range(*edit.fill);
  const bool stroke_ok = !edit.stroke || (colour_in_range(edit.stroke->colour) &&
                                          std::isfinite(edit.stroke->width) && edit.stroke->width > 0.0F &&
                                          edit.stroke->width < kLimit);
  if (!rules::path_request_in_bounds(edit.subpaths, edit.x, edit.y, edit.name) || !fill_ok || !stroke_ok) {
    return protocol::Reply::refused(kPathBounds);
  }
  domain::Path path;
  path.subpaths = std::move(edit.subpaths);
  if (edit.fill) path.fill = domain::Paint::one(*edit.fill);
  if (edit.stroke) path.strokes.push_back(domain::Stroke::solid(edit.stroke->colour, edit.stroke->width));
  path.nonzero = false;
  domain::Node node =
      placed_node(edit.name.empty() ? "Path" : edit.name, domain::NodeData{std::move(path)}, edit.x, edit.y);
  return inserted(at, edit.parent, edit.index, std::move(node));
}

// Resolves the icon to outlines, then hands them to the NewPath overload, which repeats none of
// the icon checks but adds its own for scene kind, bounds and stroke. Refusals come in the order
// library, icon name, size, style.
EditOutcome execute(const VerbScene& at, E::NewIcon& edit) {
  const auto& libraries = at.document.libraries();
  const bool attached = std::any_of(libraries.begin(), libraries.end(), [](const domain::LibraryRef& library) {
    const auto* builtin = std::get_if<domain::LibrarySource::BuiltIn>(&library.source.kind);
    return builtin != nullptr && builtin->name == "lucide";
  });
  if (!attached) return protocol::Reply::refused(kNoLucide);
  const std::optional<icons::Icon> icon = icons::icon(edit.icon);
  if (!icon) return refuse(kUnknownIcon, edit.icon);
  if (!std::isfinite(edit.size) || !(edit.size > 0.0F) || edit.size > kIconSizeLimit) {
    return protocol::Reply::refused(kIconSize);
  }
  std::vector<domain::Subpath> subpaths = icon->path(edit.size, edit.colour).subpaths;
  // The style must exist and hold a colour before anything is built, so a bad handle is refused
  // rather than becoming a binding step in the batch.
  if (edit.stroke_style) {
    const domain::Style* style = at.document.style(*edit.stroke_style);
    if (style == nullptr || style->value.value_kind() != domain::StyleKind::Color) {
      return refuse(kNoColourStyle, *edit.stroke_style);
    }
  }
  E::NewPath path;
  path.parent = edit.parent;
  path.index = edit.index;
  path.x = edit.x;
  path.y = edit.y;
  // Without a given width the outline scales with the icon: size 24 gives 1.75 and size 48 gives
  // 3.5. A given width is used unscaled.
  path.stroke = E::Outline{edit.stroke_width.value_or(edit.size * 1.75F / 24.0F), edit.colour};
  path.subpaths = std::move(subpaths);
  path.name = edit.name.empty() ? edit.icon : edit.name;
  EditOutcome outcome = execute(at, path);
  EditCommand* made = outcome.command();
  // A null command means the path was refused, and that reply goes back unchanged. Without a style
  // the plain insert is already the result.
  if (made == nullptr || !edit.stroke_style) return outcome;
  std::vector<cmd::Command> steps;
  // The insert must come first, because the second step addresses a node that does not exist until
  // then. Only the command is moved out, so the subject is still readable for the binding and the
  // outcome.
  steps.push_back(std::move(made->command));
  steps.emplace_back(
      cmd::SetNodeStyleAt{at.id(), made->subject, domain::StyleKind::StrokeColor, *edit.stroke_style});
  return EditOutcome(made->subject, cmd::Batch(std::move(steps)));
}

}  // namespace florn::renderer::window::verbs
