// The selection condensed for the inspector: the probe table, the per-node
// readers the probes go through, the shared sizes and the fill lists, and
// the view built from them. Values are compared exactly (a NaN never
// agrees with anything).

#include "editor/panels/inspector_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <variant>

#include "domain/document/document.hpp"
#include "domain/layout/resize_answer.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/payload_members.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text_payload.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/panels/themed_styles.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

namespace {

using P = protocol::Property;

// This is 180 divided by pi.
constexpr float kDegreesPerRadian = 57.29578F;

// The number of a property type, comparable with the variant index that a probe reports. The
// ranges below rest on the order of these numbers, so a property moved or added across a limit
// changes group without any error.
template <typename T>
constexpr std::size_t kind_of = property_kind<T>;

// The probe groups by their first and last kinds.
constexpr std::size_t kEffectsFirst = kind_of<P::EffectAdd>;
// The last kinds belong to their groups; within() includes both ends.
constexpr std::size_t kEffectsLast = kind_of<P::EffectRadius>;
constexpr std::size_t kTextFirst = kind_of<P::TextFamily>;
constexpr std::size_t kTextLast = kind_of<P::TextTruncate>;
constexpr std::size_t kPaintsFirst = kind_of<P::PaintColor>;
constexpr std::size_t kPaintsLast = kind_of<P::PaintMove>;
constexpr std::size_t kStrokesFirst = kind_of<P::StrokeAdd>;
constexpr std::size_t kStrokesLast = kind_of<P::StrokeDashOffset>;

bool within(std::size_t kind, std::size_t first, std::size_t last) { return kind >= first && kind <= last; }

// The named-alone value of the kind with the probe's key payload: moves go
// from 0 to 0 and flags are off, except those the table keeps on.
P probe_at(std::size_t kind) {
  // The parsed value is taken without a check, so a kind passed in must have a word that parses
  // with no argument after it.
  std::optional<P> made = P::from_wire(P::word_at(kind));
  P probe = std::move(*made);
  std::visit(
      [](auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, P::EffectMove> || std::is_same_v<T, P::PaintMove> ||
                      std::is_same_v<T, P::StrokeMove>) {
          value.to = 0;
        } else if constexpr (std::is_same_v<T, P::EffectEnabled>) {
          value.enabled = false;
        }
      },
      probe.value);
  return probe;
}

// The table is built on the first call and then kept for the life of the program, so references
// and spans to it stay valid. Its order is also the order of the applicable and uniform lists made
// from it.
const std::vector<P>& probe_table() {
  static const std::vector<P> table = [] {
    std::vector<P> out;
    for (const std::size_t kind : P::all_properties()) out.push_back(probe_at(kind));
    return out;
  }();
  return table;
}

// An empty answer means the payload has no corners at all, which callers keep apart from four
// radii of zero.
std::optional<domain::CornerRadius> radii_of(const domain::NodeData& data) {
  if (const auto* frame = data.get_if<domain::Frame>()) return frame->corner_radius;
  if (const auto* image = data.get_if<domain::Image>()) return image->corner_radius;
  if (const auto* instance = data.get_if<domain::SceneInstance>()) return instance->corner_radius;
  return std::nullopt;
}

// Text is left out on purpose of this test: the paint reader accepts it separately, and for the
// paint colour alone.
bool fill_kind(const domain::NodeData& data) {
  return data.get_if<domain::Frame>() != nullptr || data.get_if<domain::Path>() != nullptr;
}

// The turn about z of the rotation read as Euler angles in x, y, z order.
float z_degrees(const base::Quat& q) {
  // For a quarter turn about z, z and w are both about 0.7071, so this is atan2(1, 0), or 90
  // degrees after conversion. The result stays between -180 and 180, so a turn of 270 reads as
  // -90.
  const float z = std::atan2(2.0F * (q.z * q.w - q.x * q.y), 1.0F - 2.0F * (q.y * q.y + q.z * q.z));
  return z * kDegreesPerRadian;
}

// The text style in force: the one the node names under the active theme,
// else its first span's, else (no span at all) the text defaults.
struct StyleInForce {
  domain::TextStyle style;
  // Tells the text reader that the style came from the theme and covers the whole text, so the
  // spans need no comparison.
  bool named = false;
};

StyleInForce style_in_force(const domain::Node& node, const domain::Text& text, const domain::Document& document) {
  // All three lookups must succeed: the node names a style, the theme has a value for it, and that
  // value is a text style. If one fails, the text's own style is used instead of reporting
  // nothing.
  if (const std::optional<domain::StyleId> id = node.styles.get(domain::StyleKind::Text)) {
    if (const domain::StyleValue* value = themed_style_value(document, *id)) {
      if (const auto* styled = std::get_if<domain::StyleValue::Text>(&value->kind)) return {styled->style, true};
    }
  }
  return {shown_text_style(text), false};
}

// The span-borne value of `kind` read from one style; none for other kinds.
std::optional<P> span_value(const domain::TextStyle& style, std::size_t kind) {
  if (kind == kind_of<P::TextFamily>) return P{P::TextFamily{style.family}};
  if (kind == kind_of<P::TextWeight>) return P{P::TextWeight{style.weight}};
  if (kind == kind_of<P::TextStyle>) return P{P::TextStyle{style.style}};
  if (kind == kind_of<P::TextSize>) return P{P::TextSize{style.size}};
  if (kind == kind_of<P::TextLetterSpacing>) return P{P::TextLetterSpacing{style.letter_spacing}};
  return std::nullopt;
}

// The block value of `kind` read from the node; none for other kinds and a
// line height value under an automatic line height.
std::optional<P> block_value(const domain::Text& text, std::size_t kind) {
  using domain::LineHeight;
  if (kind == kind_of<P::TextLineHeightMode>) {
    // The mode is the position of the alternative in the line height variant, cast straight to the
    // protocol enum. The two must list their cases in the same order; reordering one would report
    // wrong modes without a compile error.
    const std::size_t mode = text.line_height.kind.index();
    return P{P::TextLineHeightMode{static_cast<protocol::LineHeightMode>(mode)}};
  }
  if (kind == kind_of<P::TextLineHeightValue>) {
    // A factor and an absolute height are both reported as the same plain number, so a reader
    // needs the line height mode to know which one it has.
    if (const auto* multiple = std::get_if<LineHeight::Multiple>(&text.line_height.kind)) {
      return P{P::TextLineHeightValue{multiple->factor}};
    }
    if (const auto* absolute = std::get_if<LineHeight::Absolute>(&text.line_height.kind)) {
      return P{P::TextLineHeightValue{absolute->value}};
    }
    return std::nullopt;
  }
  if (kind == kind_of<P::TextParagraphSpacing>) return P{P::TextParagraphSpacing{text.paragraph_spacing}};
  if (kind == kind_of<P::TextAlign>) return P{P::TextAlign{text.align}};
  if (kind == kind_of<P::TextVerticalAlign>) return P{P::TextVerticalAlign{text.vertical_align}};
  if (kind == kind_of<P::TextResize>) return P{P::TextResize{text.resize}};
  if (kind == kind_of<P::TextTruncate>) return P{P::TextTruncate{text.truncate}};
  return std::nullopt;
}

// The auto-layout field the probe reads; none for other probes.
std::optional<P> layout_value(const domain::AutoLayout& layout, const P& probe) {
  // Only the probe's type selects the field; its payload is ignored. Building the answer as the
  // same type T keeps its kind equal to the probe's.
  return std::visit(
      [&]([[maybe_unused]] const auto& value) -> std::optional<P> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, P::LayoutDirection>) return P{T{layout.direction}};
        if constexpr (std::is_same_v<T, P::LayoutWrap>) return P{T{layout.wrap}};
        if constexpr (std::is_same_v<T, P::LayoutGap>) return P{T{layout.gap}};
        // The single padding value is simply the top side. With paddings of 12, 4, 12, 4 this
        // still answers 12, which is why the uniform list checks for four equal sides before it
        // asks.
        if constexpr (std::is_same_v<T, P::LayoutPadding>) return P{T{layout.padding.top}};
        if constexpr (std::is_same_v<T, P::PaddingTop>) return P{T{layout.padding.top}};
        if constexpr (std::is_same_v<T, P::PaddingRight>) return P{T{layout.padding.right}};
        if constexpr (std::is_same_v<T, P::PaddingBottom>) return P{T{layout.padding.bottom}};
        if constexpr (std::is_same_v<T, P::PaddingLeft>) return P{T{layout.padding.left}};
        if constexpr (std::is_same_v<T, P::LayoutPrimaryAlign>) return P{T{layout.primary}};
        if constexpr (std::is_same_v<T, P::LayoutCrossAlign>) return P{T{layout.cross}};
        return std::nullopt;
      },
      probe.value);
}

// Answers 1 when the flag is on for all nodes, 0 when it is off for all, and 2 when they differ or
// there are no nodes.
std::uint8_t common_flag(std::span<const domain::Node* const> nodes, auto&& read) {
  if (nodes.empty()) return 2;
  const bool first = read(*nodes.front());
  for (const domain::Node* node : nodes) {
    if (read(*node) != first) return 2;
  }
  return first ? 1 : 0;
}

// A node that is not a frame, or has no auto layout, answers false, so one such node keeps the
// single padding value out of the uniform list.
bool equal_paddings(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  if (frame == nullptr || !frame->auto_layout) return false;
  const domain::Padding& p = frame->auto_layout->padding;
  return p.top == p.right && p.top == p.bottom && p.top == p.left;
}

// The uniform list: the first node's value of each probe that every other
// node shares (effects, paints and strokes left out).
std::vector<P> uniform_values(const ProbeScene& where, std::span<const domain::Node* const> nodes) {
  std::vector<P> out;
  if (nodes.empty()) return out;
  for (const P& probe : probe_table()) {
    const std::size_t kind = probe.value.index();
    // For these groups the reader hands the probe itself back as a sign that it applies, so
    // comparing answers would make nodes with different paints look alike. The view carries their
    // real values as whole lists instead.
    if (within(kind, kEffectsFirst, kEffectsLast) || within(kind, kPaintsFirst, kPaintsLast) ||
        within(kind, kStrokesFirst, kStrokesLast)) {
      continue;
    }
    if (kind == kind_of<P::LayoutPadding> && !std::ranges::all_of(nodes, [](const domain::Node* n) {
          return equal_paddings(*n);
        })) {
      continue;
    }
    const bool text = within(kind, kTextFirst, kTextLast);
    // Text is read directly, with agreement between spans required. Going through
    // inspector_property_value would take the first span's value, and a text with sizes 12 and 16
    // would be listed as uniformly 12.
    const auto read = [&](const domain::Node& node) {
      return text ? text_property_value(node, where.document, kind, true)
                  : inspector_property_value(where, node, probe);
    };
    std::optional<P> first = read(*nodes.front());
    if (!first) continue;
    // The comparison starts at the second node. With one node selected the range is empty, all_of
    // is true, and the value just read stands.
    const bool shared = std::all_of(nodes.begin() + 1, nodes.end(), [&](const domain::Node* node) {
      const std::optional<P> value = read(*node);
      return value && *value == *first;
    });
    if (shared) out.push_back(std::move(*first));
  }
  return out;
}

}  // namespace

// Null means there is no shared value to show: the nodes differ, the property does not apply, or
// its kind is left out of the list. The pointer reaches into the view's own vector, so it lasts
// only as long as that vector stays unchanged.
const protocol::Property* InspectorView::uniform_value(std::size_t kind) const {
  const auto found = std::ranges::find_if(uniform, [&](const P& p) { return p.value.index() == kind; });
  return found == uniform.end() ? nullptr : &*found;
}

// A property can apply without being uniform. The entries searched here are probes, so their
// payloads say nothing about the selected nodes.
bool InspectorView::applies(std::size_t kind) const {
  return std::ranges::any_of(applicable, [&](const P& p) { return p.value.index() == kind; });
}

// The span refers to the static table, so a caller may keep it.
std::span<const protocol::Property> inspector_probe_properties() { return probe_table(); }

// ------------------------------------------------------------ the readers

std::optional<protocol::Property> inspector_property_value(const ProbeScene& where, const domain::Node& node,
                                                           protocol::Property probe) {
  // The answer has two meanings. For effects, paints and strokes it is the unchanged probe, saying
  // that the node accepts such an edit; for the rest it holds the node's current value. The probe
  // is taken by value so that it can be moved into the answer.
  const std::size_t kind = probe.value.index();
  const domain::NodeData& data = node.data;
  const auto* frame = data.get_if<domain::Frame>();
  const bool flat = where.scene.kind() == domain::SceneKind::TwoD;
  const bool paths = data.get_if<domain::Path>() != nullptr;
  if (within(kind, kEffectsFirst, kEffectsLast)) return flat ? std::optional<P>(std::move(probe)) : std::nullopt;
  // Spans that disagree still count here, because a text with mixed sizes can take a size edit;
  // the first span's value stands for them.
  if (within(kind, kTextFirst, kTextLast)) return text_property_value(node, where.document, kind, false);
  if (within(kind, kPaintsFirst, kPaintsLast)) {
    // The stack number says what a paint probe is aimed at: -1 is the node's fill, 0 and up its
    // strokes. A kind without a stack member counts as 0 and so needs a payload with strokes.
    const std::int32_t stack = std::visit(
        []([[maybe_unused]] const auto& value) -> std::int32_t {
          if constexpr (requires { value.stack; }) {
            return value.stack;
          } else {
            return 0;
          }
        },
        probe.value);
    // A stack below -1 matches neither branch and leaves this false.
    bool takes = false;
    if (stack == -1) {
      takes = fill_kind(data) || (kind == kind_of<P::PaintColor> && data.get_if<domain::Text>() != nullptr);
    } else if (stack >= 0) {
      takes = domain::strokes_of(data) != nullptr;
    }
    return takes ? std::optional<P>(std::move(probe)) : std::nullopt;
  }
  if (within(kind, kStrokesFirst, kStrokesLast)) {
    // From StrokeCap to the end of the range the kinds need a path; the earlier ones need any
    // payload that has strokes. This too depends on the order of the kinds.
    const bool takes = kind >= kind_of<P::StrokeCap> ? paths : domain::strokes_of(data) != nullptr;
    return takes ? std::optional<P>(std::move(probe)) : std::nullopt;
  }
  // The branches above that move the probe away also return, so it is still whole here.
  return std::visit(
      [&]([[maybe_unused]] const auto& value) -> std::optional<P> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, P::ConstraintHorizontal> || std::is_same_v<T, P::ConstraintVertical> ||
                      std::is_same_v<T, P::ConstraintPoint>) {
          // Constraints need a flat scene and a parent to hold on to. The parent is tested before
          // the next line dereferences it.
          if (!flat || node.id == where.scene.root() || !node.parent) return std::nullopt;
          // A child placed by its parent's layout has no constraints to offer, in line with the
          // constraint builder, which refuses an edit on a flowing child but accepts one on an
          // absolute child.
          if (domain::layout::places_children(where.scene, *node.parent, node.id)) return std::nullopt;
          if constexpr (std::is_same_v<T, P::ConstraintHorizontal>) return P{T{node.constraints.horizontal}};
          if constexpr (std::is_same_v<T, P::ConstraintVertical>) return P{T{node.constraints.vertical}};
          if constexpr (std::is_same_v<T, P::ConstraintPoint>) {
            return P{T{node.constraints.horizontal, node.constraints.vertical}};
          }
        } else if constexpr (std::is_same_v<T, P::AutoLayout>) {
          if (frame == nullptr) return std::nullopt;
          // Auto layout that is off is still a value, false, so the switch applies to any frame.
          // Other payloads give no value.
          return P{T{frame->auto_layout.has_value()}};
        } else if constexpr (std::is_same_v<T, P::LayoutDirection> || std::is_same_v<T, P::LayoutWrap> ||
                             std::is_same_v<T, P::LayoutGap> || std::is_same_v<T, P::LayoutPadding> ||
                             std::is_same_v<T, P::PaddingTop> || std::is_same_v<T, P::PaddingRight> ||
                             std::is_same_v<T, P::PaddingBottom> || std::is_same_v<T, P::PaddingLeft> ||
                             std::is_same_v<T, P::LayoutPrimaryAlign> || std::is_same_v<T, P::LayoutCrossAlign>) {
          // The layout fields exist only while auto layout is on, so a plain frame in the
          // selection takes them all out of the applicable list.
          if (frame == nullptr || !frame->auto_layout) return std::nullopt;
          return layout_value(*frame->auto_layout, probe);
        } else if constexpr (std::is_same_v<T, P::Opacity>) {
          return P{T{node.opacity}};
        } else if constexpr (std::is_same_v<T, P::Rotation>) {
          // Only the turn about z is reported, even for a node in a 3D scene that is also turned
          // about x or y.
          return P{T{z_degrees(node.transform.rotation)}};
        } else if constexpr (std::is_same_v<T, P::CornerRadius>) {
          const std::optional<domain::CornerRadius> r = radii_of(data);
          if (!r) return std::nullopt;
          return P{T{r->top_left, r->top_right, r->bottom_right, r->bottom_left}};
        } else if constexpr (std::is_same_v<T, P::Visible>) {
          return P{T{node.visible}};
        } else if constexpr (std::is_same_v<T, P::Locked>) {
          return P{T{node.locked}};
        } else if constexpr (std::is_same_v<T, P::BlendMode>) {
          return P{T{node.blend_mode}};
        } else if constexpr (std::is_same_v<T, P::ClipsContent>) {
          if (frame == nullptr) return std::nullopt;
          return P{T{frame->clips_content}};
        } else if constexpr (std::is_same_v<T, P::FlipHorizontal>) {
          // A flip is not stored separately; it is the sign of the scale. A scale of -2 reads as
          // flipped, while 2 and 0 do not.
          return P{T{node.transform.scale.x < 0.0F}};
        } else if constexpr (std::is_same_v<T, P::FlipVertical>) {
          return P{T{node.transform.scale.y < 0.0F}};
        } else if constexpr (std::is_same_v<T, P::WidthMode>) {
          return P{T{node.sizing.width.mode}};
        } else if constexpr (std::is_same_v<T, P::HeightMode>) {
          return P{T{node.sizing.height.mode}};
        } else if constexpr (std::is_same_v<T, P::MinWidth>) {
          return P{T{node.sizing.width.min}};
        } else if constexpr (std::is_same_v<T, P::MaxWidth>) {
          return P{T{node.sizing.width.max}};
        } else if constexpr (std::is_same_v<T, P::MinHeight>) {
          return P{T{node.sizing.height.min}};
        } else if constexpr (std::is_same_v<T, P::MaxHeight>) {
          return P{T{node.sizing.height.max}};
        } else if constexpr (std::is_same_v<T, P::RadiusTopLeft> || std::is_same_v<T, P::RadiusTopRight> ||
                             std::is_same_v<T, P::RadiusBottomRight> || std::is_same_v<T, P::RadiusBottomLeft>) {
          const std::optional<domain::CornerRadius> r = radii_of(data);
          if (!r) return std::nullopt;
          if constexpr (std::is_same_v<T, P::RadiusTopLeft>) return P{T{r->top_left}};
          if constexpr (std::is_same_v<T, P::RadiusTopRight>) return P{T{r->top_right}};
          if constexpr (std::is_same_v<T, P::RadiusBottomRight>) return P{T{r->bottom_right}};
          if constexpr (std::is_same_v<T, P::RadiusBottomLeft>) return P{T{r->bottom_left}};
        }
        // The actions, the exports, the themes and proportional resizing
        // are no property of a node.
        return std::nullopt;
      },
      probe.value);
}

// Also the last resort of style_in_force. With no span to read, the answer is Inter at 16 in
// opaque black, and the fields not set here keep the values a new TextStyle starts with.
domain::TextStyle shown_text_style(const domain::Text& text) {
  if (!text.spans.empty()) return text.spans.front().style;
  domain::TextStyle defaults;
  defaults.family = "Inter";
  defaults.size = 16.0F;
  defaults.color = domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F};
  return defaults;
}

std::optional<protocol::Property> text_property_value(const domain::Node& node, const domain::Document& document,
                                                      std::size_t kind, bool uniform_spans) {
  const auto* text = node.data.get_if<domain::Text>();
  if (text == nullptr || !within(kind, kTextFirst, kTextLast)) return std::nullopt;
  // Block values belong to the whole text, so neither the named style nor the spans matter to
  // them. A line height value under an automatic height passes on from here, but span_value does
  // not know that kind either, so the answer is still none.
  if (std::optional<P> block = block_value(*text, kind)) return block;
  const StyleInForce style = style_in_force(node, *text, document);
  std::optional<P> value = span_value(style.style, kind);
  if (!value || !uniform_spans || style.named) return value;
  for (const domain::TextSpan& span : text->spans) {
    // The value came from the first span, so this looks for a later one that differs. Sizes 16,
    // 16, 24 give no value; without the uniform_spans flag they give 16. A text without spans
    // skips the loop and reports the default.
    if (span_value(span.style, kind) != value) return std::nullopt;
  }
  return value;
}

SharedSize uniform_size(std::span<const domain::Node* const> nodes, bool stored, SizeAxis axis,
                        const domain::layout::Resolved* resolved) {
  // The resolved layout may be null when stored sizes are asked for, since it is not touched then.
  // An empty result means that no size is shared.
  if (nodes.empty() || (!stored && resolved == nullptr)) return {};
  std::optional<float> candidate;
  for (const domain::Node* node : nodes) {
    std::optional<float> value;
    if (stored) {
      if (const std::optional<base::Vec2> size = node->data.stored_size()) {
        value = axis == SizeAxis::Width ? size->x : size->y;
      }
    } else if (const std::optional<domain::layout::ResolvedFrame> frame = resolved->get(node->id)) {
      value = axis == SizeAxis::Width ? frame->width : frame->height;
    }
    // One node without a size, such as a group asked for its stored size, ends the search: the
    // others could agree, but the selection as a whole does not.
    if (!value) return {};
    if (!candidate) {
      candidate = value;
    } else if (!(*value == *candidate)) {
      return {};
    }
  }
  // A NaN candidate never agrees with itself, even alone.
  if (!(*candidate == *candidate)) return {};
  return {true, *candidate};
}

std::optional<std::vector<std::vector<domain::Paint>>> inspected_fill_lists(
    std::span<const domain::Node* const> nodes, const domain::Document& document) {
  // One list per node, in the order given. No nodes gives an empty outer list, which differs from
  // the missing answer given when a node has no fill.
  std::vector<std::vector<domain::Paint>> out;
  out.reserve(nodes.size());
  for (const domain::Node* node : nodes) {
    if (const std::optional<domain::StyleId> id = node->styles.get(domain::StyleKind::Color)) {
      if (const domain::StyleValue* value = themed_style_value(document, *id)) {
        if (const auto* colour = std::get_if<domain::StyleValue::Color>(&value->kind)) {
          out.push_back(colour->paints);
          // The style's paints replace the node's own, and the check below is skipped, so a node
          // with a colour style counts even when its payload has no fill list.
          continue;
        }
      }
    }
    const std::vector<domain::Paint>* fills = domain::fill_of(node->data);
    if (fills == nullptr) return std::nullopt;
    out.push_back(*fills);
  }
  return out;
}

// ---------------------------------------------------------------- the view

InspectorView inspector_view(const domain::Document& document, const std::optional<domain::SceneId>& open_scene,
                             std::span<const domain::NodeId> selection,
                             std::optional<InspectorExportRows> export_rows) {
  // Without an open scene this is null. A selection that is not empty then fails the lookup below,
  // while an empty one goes on to a view without nodes.
  const domain::Scene* scene = open_scene ? document.scene(*open_scene) : nullptr;
  std::vector<const domain::Node*> nodes;
  nodes.reserve(selection.size());
  for (const domain::NodeId& id : selection) {
    const domain::Node* node = scene != nullptr ? scene->node(id) : nullptr;
    // One id that cannot be found gives up the whole view, export rows included, instead of
    // describing the part of the selection that is left.
    if (node == nullptr) return InspectorView::empty();
  }
  // The lookup above proved that these pointers are not null. They point into the scene, so it
  // must not change while the view is being built.
  for (const domain::NodeId& id : selection) nodes.push_back(scene->node(id));

  InspectorView view;
  view.export_rows = std::move(export_rows);
  // Sizes as drawn: instances and overrides applied, then laid out.
  layout::SharedLayout resolved;
  // Selected nodes come from the scene as stored, but their drawn sizes come from this separate
  // scene and are matched by node id. The drawn scene ends with the block and only its layout is
  // kept. Without a scene the layout stays null, which uniform_size accepts.
  if (scene != nullptr) {
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
    resolved = layout::of(*drawn);
  }
  if (scene != nullptr && !nodes.empty()) {
    const ProbeScene where{document, *scene};
    for (const P& probe : probe_table()) {
      const bool everywhere = std::ranges::all_of(
          nodes, [&](const domain::Node* node) { return inspector_property_value(where, *node, probe).has_value(); });
      // What is stored is the probe, not a node's value; the shared values go into the uniform
      // list below.
      if (everywhere) view.applicable.push_back(probe);
    }
    view.uniform = uniform_values(where, nodes);
  }

  view.fills = inspected_fill_lists(nodes, document);
  std::vector<std::vector<domain::Stroke>> strokes;
  // With nothing selected this stays true, so the view holds an empty list of strokes, whereas
  // effects stay unset in that case.
  bool all_strokes = true;
  for (const domain::Node* node : nodes) {
    const std::vector<domain::Stroke>* own = domain::strokes_of(node->data);
    if (own == nullptr) {
      all_strokes = false;
      // The lists copied so far are dropped, because strokes are reported for the whole selection
      // or not at all.
      break;
    }
    strokes.push_back(*own);
  }
  if (all_strokes) view.strokes = std::move(strokes);
  if (scene != nullptr && scene->kind() == domain::SceneKind::TwoD && !nodes.empty()) {
    std::vector<std::vector<domain::Effect>> effects;
    for (const domain::Node* node : nodes) {
      const domain::StyleValue* styled = nullptr;
      if (const std::optional<domain::StyleId> id = node->styles.get(domain::StyleKind::Effect)) {
        styled = themed_style_value(document, *id);
      }
      const auto* style_effects = styled != nullptr ? std::get_if<domain::StyleValue::Effect>(&styled->kind) : nullptr;
      // An effect style wins even when its list is empty. A style that cannot be resolved, or is
      // of another kind, falls back to the node's own effects.
      effects.push_back(style_effects != nullptr ? style_effects->effects : node->effects);
    }
    view.effects = std::move(effects);
  }

  view.stored_width = uniform_size(nodes, true, SizeAxis::Width, nullptr);
  view.stored_height = uniform_size(nodes, true, SizeAxis::Height, nullptr);
  view.resolved_width = uniform_size(nodes, false, SizeAxis::Width, resolved.get());
  view.resolved_height = uniform_size(nodes, false, SizeAxis::Height, resolved.get());

  if (!nodes.empty()) {
    const domain::Node& first = *nodes.front();
    // The first node's opacity is filled in even when the others differ; the flag that follows
    // tells whether it speaks for the whole selection.
    view.opacity = first.opacity;
    view.opacity_uniform =
        std::ranges::all_of(nodes, [&](const domain::Node* node) { return node->opacity == first.opacity; });
    // If the first node has no corners, the view's radii keep their starting values, and the check
    // below then fails on that same node, so they are not reported as shared.
    if (const std::optional<domain::CornerRadius> r = radii_of(first.data)) {
      view.radii = {r->top_left, r->top_right, r->bottom_right, r->bottom_left};
    }
    view.radii_uniform = std::ranges::all_of(nodes, [&](const domain::Node* node) {
      const std::optional<domain::CornerRadius> r = radii_of(node->data);
      return r && r->top_left == view.radii[0] && r->top_right == view.radii[1] && r->bottom_right == view.radii[2] &&
             r->bottom_left == view.radii[3];
    });
    const bool blend_shared =
        std::ranges::all_of(nodes, [&](const domain::Node* node) { return node->blend_mode == first.blend_mode; });
    // When the modes differ, the view keeps the blend mode it started with.
    if (blend_shared) view.blend_mode = static_cast<std::uint8_t>(first.blend_mode);
  }
  view.visible = common_flag(nodes, [](const domain::Node& n) { return n.visible; });
  view.locked = common_flag(nodes, [](const domain::Node& n) { return n.locked; });
  // This check lets the reader below dereference the frame without a test of its own. An empty
  // selection passes it too, and common_flag then answers 2; with a node that is no frame, the
  // field keeps its starting value.
  if (std::ranges::all_of(nodes, [](const domain::Node* n) { return n->data.get_if<domain::Frame>() != nullptr; })) {
    view.clips_content =
        common_flag(nodes, [](const domain::Node& n) { return n.data.get_if<domain::Frame>()->clips_content; });
  }
  return view;
}

}  // namespace florn::renderer::window
