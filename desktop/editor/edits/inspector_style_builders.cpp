// The inspector's builders for text properties, effect stacks, paints and
// strokes: each edits a copy of what the node shows (its styles' values
// under the active theme where it follows a style), checks it, and gives
// the edits that write it back; a style whose value the edit replaces is
// detached first, so the node keeps its look.

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "domain/document/document.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/payload_members.hpp"
#include "domain/scene/scene.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/edits/rules/edit_rules.hpp"
#include "editor/panels/themed_styles.hpp"

namespace florn::renderer::window {

namespace {

using protocol::Edit;
using P = protocol::Property;
using Edits = std::vector<Edit>;

// The three count limits are checked before an add, so a list that already holds the limit refuses
// one more: the 16th effect goes in, the 17th does not. Moves, removals and changes to an existing
// item do not consult them.
constexpr std::size_t kMostEffects = 16;
constexpr std::size_t kMostPaints = 64;
constexpr std::size_t kMostStrokes = 8;
// Serves both as the factor a text gets when it switches to a multiple line height and as the
// multiplier that derives an absolute one from the largest span size.
constexpr float kLineHeightStep = 1.25F;
constexpr float kMostLineHeight = 10000.0F;
constexpr float kMostBlur = 256.0F;
// Bounds a shadow's offsets and spread by absolute value, so these may be negative, down to
// -10000.
constexpr float kMostReach = 10000.0F;

// ------------------------------------------------------------------ helpers

// A code point below 32 or from 127 to 159 (U+0080..U+009F is C2 80..C2 9F
// in UTF-8).
bool has_control_character(std::string_view text) {
  // The scan goes byte by byte without decoding. Bytes of a multi-byte UTF-8 sequence are 0x80 or
  // above, so the first test can only hit ASCII characters.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed, and then 0xC2 would read as a negative number and never match the
    // comparisons below.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // The second byte counts only after C2: C2 85 is refused, while C3 85, a letter, passes. The
    // length test keeps a C2 at the very end from reading past the view.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Edit::TextStyle carries a whole block, so block_edits starts from the current values and changes
// one of them; a field not copied here would be reset to its default by any block edit.
domain::TextBlock block_of(const domain::Text& text) {
  domain::TextBlock block;
  block.line_height = text.line_height;
  block.paragraph_spacing = text.paragraph_spacing;
  block.align = text.align;
  block.vertical_align = text.vertical_align;
  block.resize = text.resize;
  block.truncate = text.truncate;
  return block;
}

// The value of the style the node names in `slot`, when the document holds
// it with a value of kind `V`.
template <class V>
const V* style_value_of(const domain::Node& node, domain::StyleKind slot, const domain::Document& document) {
  // Null has three causes here: the slot is empty, the document gives no value for the style, or
  // the value is of another kind. Callers then fall back to the node's own values, and copy from a
  // non-null result before changing anything.
  const std::optional<domain::StyleId> id = node.styles.get(slot);
  if (!id) return nullptr;
  const domain::StyleValue* value = themed_style_value(document, *id);
  return value != nullptr ? std::get_if<V>(&value->kind) : nullptr;
}

// Asks only whether the slot is filled, not whether the style resolves. The builders use it to
// decide on detaching, so a style that style_value_of cannot read is still cleared when its value
// is replaced.
bool names_style(const domain::Node& node, domain::StyleKind slot) { return node.styles.get(slot).has_value(); }

// Takes the item at `from` out and puts it at `to`, counted in the
// shortened list; false when either is outside it.
template <class T>
bool move_item(std::vector<T>& list, std::uint64_t from, std::uint64_t to) {
  // Testing `to` against the full size is enough, because after the removal an index of size - 1
  // is the end of the list. With A, B, C, moving 0 to 2 leaves B, C and then inserts at 2, giving
  // B, C, A.
  if (from >= list.size() || to >= list.size()) return false;
  T item = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
  return true;
}

// Compares the index at its full 64 bits before narrowing it, and gives null when it is outside
// the list. The pointer lasts only until the list grows, shrinks or is reordered.
template <class T>
T* at_index(std::vector<T>& list, std::uint64_t index) {
  return index < list.size() ? &list[static_cast<std::size_t>(index)] : nullptr;
}

// ------------------------------------------------------------------- text

std::optional<Edits> span_edits(const domain::Node& node, domain::Text text, const P& property) {
  // A span-level property goes to each span of the text, so spans that differed in that field end
  // up alike, while their other fields stay as they were.
  const auto set_all = [&](auto&& change) {
    for (domain::TextSpan& span : text.spans) change(span.style);
  };
  if (const auto* family = std::get_if<P::TextFamily>(&property.value)) {
    // Among the span properties only the family is free text, hence the check for control
    // characters here; a refusal returns before any span is touched.
    if (has_control_character(family->family)) return std::nullopt;
    set_all([&](domain::TextStyle& s) { s.family = family->family; });
  } else if (const auto* weight = std::get_if<P::TextWeight>(&property.value)) {
    set_all([&](domain::TextStyle& s) { s.weight = weight->weight; });
  } else if (const auto* style = std::get_if<P::TextStyle>(&property.value)) {
    set_all([&](domain::TextStyle& s) { s.style = style->style; });
  } else if (const auto* size = std::get_if<P::TextSize>(&property.value)) {
    set_all([&](domain::TextStyle& s) { s.size = size->value; });
  } else if (const auto* spacing = std::get_if<P::TextLetterSpacing>(&property.value)) {
    set_all([&](domain::TextStyle& s) { s.letter_spacing = spacing->value; });
  } else {
    return std::nullopt;
  }
  Edits edits;
  // The spans passed in already hold the Text style's values, so dropping the reference does not
  // change the look. The style has to go, since the spans written next replace what it supplied.
  if (names_style(node, domain::StyleKind::Text)) {
    edits.push_back(Edit{Edit::ClearNodeStyle{node.id, domain::StyleKind::Text}});
  }
  edits.push_back(Edit{Edit::TextSpans{node.id, std::move(text.spans)}});
  return edits;
}

// Gives the size that an absolute line height is derived from, or 0 when there are no spans or
// none has a numeric size.
float largest_span_size(const domain::Text& text) {
  float largest = 0.0F;
  bool any = false;
  for (const domain::TextSpan& span : text.spans) {
    // A NaN in first place would stick, because std::max returns its first argument when the
    // comparison is false.
    if (std::isnan(span.style.size)) continue;
    // The first usable size replaces the initial 0 instead of being compared with it, so the
    // result is always a size some span really has.
    largest = any ? std::max(largest, span.style.size) : span.style.size;
    any = true;
  }
  return largest;
}

std::optional<Edits> block_edits(const domain::Node& node, const domain::Text& text, const P& property,
                                 std::optional<base::Vec2> box) {
  // The line height, spacing, alignment and truncation cases change this copy and share the single
  // Edit::TextStyle at the end; only a resize can put another edit in front of it.
  domain::TextBlock block = block_of(text);
  Edits edits;
  if (const auto* mode = std::get_if<P::TextLineHeightMode>(&property.value)) {
    switch (mode->mode) {
      case protocol::LineHeightMode::Auto:
        block.line_height.kind = domain::LineHeight::Auto{};
        break;
      case protocol::LineHeightMode::Multiple:
        block.line_height.kind = domain::LineHeight::Multiple{kLineHeightStep};
        break;
      case protocol::LineHeightMode::Absolute:
        // Starts the absolute value at 1.25 times the largest span: sizes 12 and 20 give 25. The
        // cap takes over for sizes above 8000, where the product would pass 10000.
        block.line_height.kind =
            domain::LineHeight::Absolute{std::min(kLineHeightStep * largest_span_size(text), kMostLineHeight)};
        break;
    }
  } else if (const auto* value = std::get_if<P::TextLineHeightValue>(&property.value)) {
    // The number keeps the mode the line height is in: 1.5 becomes a factor under Multiple and a
    // length under Absolute. Switching modes is left to TextLineHeightMode.
    if (auto* multiple = std::get_if<domain::LineHeight::Multiple>(&block.line_height.kind)) {
      multiple->factor = value->value;
    } else if (auto* absolute = std::get_if<domain::LineHeight::Absolute>(&block.line_height.kind)) {
      absolute->value = value->value;
    } else {
      return std::nullopt;  // an automatic line height has no number
    }
  } else if (const auto* spacing = std::get_if<P::TextParagraphSpacing>(&property.value)) {
    block.paragraph_spacing = spacing->value;
  } else if (const auto* align = std::get_if<P::TextAlign>(&property.value)) {
    block.align = align->align;
  } else if (const auto* vertical = std::get_if<P::TextVerticalAlign>(&property.value)) {
    block.vertical_align = vertical->align;
  } else if (const auto* truncate = std::get_if<P::TextTruncate>(&property.value)) {
    block.truncate = truncate->truncate;
  } else if (const auto* resize = std::get_if<P::TextResize>(&property.value)) {
    // A box that stops following its text keeps the size it shows now.
    if (resize->resize != domain::TextResize::AutoWidth && resize->resize != block.resize) {
      // Without the shown size there is nothing to fix the box to, so the change is refused rather
      // than made with a guessed size. Switching to AutoWidth, or to the mode already set, needs
      // no box.
      if (!box) return std::nullopt;
      // Placed before the block edit, so the box already has its size when the new resize mode is
      // written.
      edits.push_back(Edit{Edit::Resize{node.id, box->x, box->y}});
    }
    block.resize = resize->resize;
  } else {
    return std::nullopt;
  }
  edits.push_back(Edit{Edit::TextStyle{node.id, block}});
  return edits;
}

// ---------------------------------------------------------------- effects

domain::Effect new_effect(protocol::EffectKind kind) {
  // Black at a quarter opacity. Both new shadows start enabled, 4 units down, with blur 4 and no
  // spread; both new blurs start enabled with radius 4.
  const domain::Rgba shade{0.0F, 0.0F, 0.0F, 0.25F};
  switch (kind) {
    case protocol::EffectKind::DropShadow:
      return domain::Effect{domain::Effect::DropShadow{{0.0F, 4.0F}, 4.0F, 0.0F, shade, true}};
    case protocol::EffectKind::InnerShadow:
      return domain::Effect{domain::Effect::InnerShadow{{0.0F, 4.0F}, 4.0F, 0.0F, shade, true}};
    case protocol::EffectKind::LayerBlur:
      return domain::Effect{domain::Effect::LayerBlur{4.0F, true}};
    case protocol::EffectKind::BackgroundBlur:
      return domain::Effect{domain::Effect::BackgroundBlur{4.0F, true}};
  }
  // The switch has no default, so a kind outside these four would be undefined behaviour. A new
  // EffectKind needs its own case above.
  std::unreachable();
}

// Both ends are included, and a NaN is refused because each comparison with it is false. The range
// checks below rely on that.
bool within(float value, float low, float high) { return value >= low && value <= high; }

bool channel(float value) { return within(value, 0.0F, 1.0F); }

template <class Shadow>
bool shadow_in_range(const Shadow& s) {
  // Blur must lie from 0 to 256, while offsets and spread may point either way. A NaN offset or
  // spread fails too, since fabs keeps it NaN and the comparison is then false.
  return std::isfinite(s.blur) && within(s.blur, 0.0F, kMostBlur) && std::fabs(s.offset.x) <= kMostReach &&
         std::fabs(s.offset.y) <= kMostReach && std::fabs(s.spread) <= kMostReach && channel(s.color.red) &&
         channel(s.color.green) && channel(s.color.blue) && channel(s.color.alpha);
}

bool effect_in_range(const domain::Effect& effect) {
  return std::visit(
      [](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, domain::Effect::LayerBlur> ||
                      std::is_same_v<E, domain::Effect::BackgroundBlur>) {
          return within(e.radius, 0.0F, kMostBlur);
        } else {
          // What remains after the two blurs is a drop or an inner shadow, and both have the
          // fields shadow_in_range reads. A new effect kind without them would not compile here.
          return shadow_in_range(e);
        }
      },
      effect.kind);
}

// Sets a shadow's field; false for a blur.
template <class Change>
bool change_shadow(domain::Effect& effect, Change&& change) {
  // `change` is called with one of two unrelated shadow types, so it has to be generic, and its
  // bool becomes the result.
  if (auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) return change(*drop);
  if (auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) return change(*inner);
  return false;
}

// Changes the stack in place and returns false when the property does not fit it. Values are
// stored unchecked here: effect_property_edits tests the ranges afterwards, and it passes a copy,
// so a refused value never reaches the node.
bool apply_effect_property(std::vector<domain::Effect>& stack, const P& property) {
  return std::visit(
      [&](const auto& p) -> bool {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, P::EffectAdd>) {
          if (stack.size() >= kMostEffects) return false;
          stack.push_back(new_effect(p.kind));
          return true;
        } else if constexpr (std::is_same_v<T, P::EffectRemove>) {
          if (p.effect >= stack.size()) return false;
          stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(p.effect));
          return true;
        } else if constexpr (std::is_same_v<T, P::EffectMove>) {
          return move_item(stack, p.from, p.to);
        } else if constexpr (std::is_same_v<T, P::EffectEnabled>) {
          domain::Effect* effect = at_index(stack, p.effect);
          if (effect == nullptr) return false;
          std::visit([&](auto& e) { e.enabled = p.enabled; }, effect->kind);
          return true;
        } else if constexpr (std::is_same_v<T, P::EffectOffsetX> || std::is_same_v<T, P::EffectOffsetY> ||
                             std::is_same_v<T, P::EffectBlur> || std::is_same_v<T, P::EffectSpread>) {
          domain::Effect* effect = at_index(stack, p.effect);
          // The lambda is built separately for each property type, so just one of the four
          // assignments is compiled in. On a blur change_shadow returns false, which refuses the
          // edit.
          return effect != nullptr && change_shadow(*effect, [&](auto& s) {
                   if constexpr (std::is_same_v<T, P::EffectOffsetX>) s.offset.x = p.value;
                   if constexpr (std::is_same_v<T, P::EffectOffsetY>) s.offset.y = p.value;
                   if constexpr (std::is_same_v<T, P::EffectBlur>) s.blur = p.value;
                   if constexpr (std::is_same_v<T, P::EffectSpread>) s.spread = p.value;
                   return true;
                 });
        } else if constexpr (std::is_same_v<T, P::EffectColor>) {
          domain::Effect* effect = at_index(stack, p.effect);
          // The channel indexes the four pointers below, 0 for red up to 3 for alpha, so a larger
          // number must be turned away before the lookup.
          if (effect == nullptr || p.channel > 3) return false;
          return change_shadow(*effect, [&](auto& s) {
            float* channels[] = {&s.color.red, &s.color.green, &s.color.blue, &s.color.alpha};
            *channels[p.channel] = p.value;
            return true;
          });
        } else if constexpr (std::is_same_v<T, P::EffectRadius>) {
          domain::Effect* effect = at_index(stack, p.effect);
          if (effect == nullptr) return false;
          // Radius belongs to the two blurs as EffectBlur belongs to the two shadows; using either
          // on the other family is refused.
          if (auto* layer = std::get_if<domain::Effect::LayerBlur>(&effect->kind)) {
            layer->radius = p.value;
            return true;
          }
          if (auto* background = std::get_if<domain::Effect::BackgroundBlur>(&effect->kind)) {
            background->radius = p.value;
            return true;
          }
          return false;
        } else {
          (void)p;
          return false;
        }
      },
      property.value);
}

// ------------------------------------------------------- paints and strokes

domain::Rgba* solid_colour(domain::Paint& paint) {
  // Null for a paint of any kind but solid, which is why PaintColor and PaintOpacity refuse such a
  // paint. PaintValue replaces the paint whole and so works on every kind.
  auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind);
  return solid != nullptr ? &solid->color : nullptr;
}

// One paint property on `list`; false when it does not fit the list.
bool apply_paint_property(std::vector<domain::Paint>& list, const P& property) {
  return std::visit(
      [&](const auto& p) -> bool {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, P::PaintColor>) {
          domain::Paint* paint = at_index(list, p.paint);
          domain::Rgba* colour = paint != nullptr ? solid_colour(*paint) : nullptr;
          if (colour == nullptr) return false;
          *colour = domain::Rgba{p.red, p.green, p.blue, p.alpha};
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintOpacity>) {
          domain::Paint* paint = at_index(list, p.paint);
          domain::Rgba* colour = paint != nullptr ? solid_colour(*paint) : nullptr;
          if (colour == nullptr) return false;
          // A solid paint has its opacity in the alpha of its colour, so red, green and blue stay
          // as they are.
          colour->alpha = p.value;
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintValue>) {
          domain::Paint* paint = at_index(list, p.paint);
          if (paint == nullptr) return false;
          *paint = p.value;
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintEnabled>) {
          domain::Paint* paint = at_index(list, p.paint);
          if (paint == nullptr) return false;
          std::visit([&](auto& kind) { kind.enabled = p.enabled; }, paint->kind);
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintAdd>) {
          if (list.size() >= kMostPaints) return false;
          // A new paint is opaque black, enabled, and goes to the end of the list, so the indexes
          // of the existing paints do not shift.
          list.push_back(domain::Paint{domain::Paint::Solid{domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}, true}});
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintRemove>) {
          if (p.paint >= list.size()) return false;
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(p.paint));
          return true;
        } else if constexpr (std::is_same_v<T, P::PaintMove>) {
          return move_item(list, p.from, p.to);
        } else {
          (void)p;
          return false;
        }
      },
      property.value);
}

std::int32_t stack_of(const P& property) {
  return std::visit(
      [](const auto& p) -> std::int32_t {
        // Picks the stack at compile time: a property type without such a member yields -1, the
        // value that paint_property_edits takes as the node's fill. Zero and up are stroke
        // indexes.
        if constexpr (requires { p.stack; }) {
          return p.stack;
        } else {
          (void)p;
          return -1;
        }
      },
      property.value);
}

bool is_stroke_property(const P& property) {
  // This list has to match the branches of apply_stroke_property. A type missing here would go on
  // to the paint handling, which has no branch for it, and be refused.
  return std::holds_alternative<P::StrokeAdd>(property.value) ||
         std::holds_alternative<P::StrokeRemove>(property.value) ||
         std::holds_alternative<P::StrokeMove>(property.value) ||
         std::holds_alternative<P::StrokeWidth>(property.value) ||
         std::holds_alternative<P::StrokeAlignment>(property.value) ||
         std::holds_alternative<P::StrokeCap>(property.value) ||
         std::holds_alternative<P::StrokeJoin>(property.value) ||
         std::holds_alternative<P::StrokeDash>(property.value) ||
         std::holds_alternative<P::StrokeDashCount>(property.value) ||
         std::holds_alternative<P::StrokeDashOffset>(property.value);
}

// Works on the strokes of a copied payload, so a false return may leave them half changed: the
// caller drops the copy.
bool apply_stroke_property(std::vector<domain::Stroke>& strokes, const P& property) {
  return std::visit(
      [&](const auto& p) -> bool {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, P::StrokeAdd>) {
          if (strokes.size() >= kMostStrokes) return false;
          // A new stroke gets one opaque black paint and the width from the property; its other
          // fields keep the defaults of domain::Stroke.
          domain::Stroke stroke;
          stroke.paints.push_back(domain::Paint{domain::Paint::Solid{domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}, true}});
          stroke.width = p.width;
          strokes.push_back(std::move(stroke));
          return true;
        } else if constexpr (std::is_same_v<T, P::StrokeRemove>) {
          if (p.stroke >= strokes.size()) return false;
          strokes.erase(strokes.begin() + static_cast<std::ptrdiff_t>(p.stroke));
          return true;
        } else if constexpr (std::is_same_v<T, P::StrokeMove>) {
          return move_item(strokes, p.from, p.to);
        } else if constexpr (std::is_same_v<T, P::StrokeWidth> || std::is_same_v<T, P::StrokeAlignment> ||
                             std::is_same_v<T, P::StrokeCap> || std::is_same_v<T, P::StrokeJoin> ||
                             std::is_same_v<T, P::StrokeDash> || std::is_same_v<T, P::StrokeDashCount> ||
                             std::is_same_v<T, P::StrokeDashOffset>) {
          // One lookup serves the seven properties that address an existing stroke. Within it the
          // dash cases can still refuse, by a dash index outside the list or a count that
          // resized_dashes does not accept.
          domain::Stroke* stroke = at_index(strokes, p.stroke);
          if (stroke == nullptr) return false;
          if constexpr (std::is_same_v<T, P::StrokeWidth>) stroke->width = p.value;
          if constexpr (std::is_same_v<T, P::StrokeAlignment>) stroke->alignment = p.alignment;
          if constexpr (std::is_same_v<T, P::StrokeCap>) stroke->cap = p.cap;
          if constexpr (std::is_same_v<T, P::StrokeJoin>) stroke->join = p.join;
          if constexpr (std::is_same_v<T, P::StrokeDashOffset>) stroke->dash_offset = p.value;
          if constexpr (std::is_same_v<T, P::StrokeDash>) {
            float* dash = at_index(stroke->dashes, p.dash);
            if (dash == nullptr) return false;
            *dash = p.value;
          }
          if constexpr (std::is_same_v<T, P::StrokeDashCount>) {
            // The dashes are moved out before the result is known, so on a refusal this stroke
            // must not be used again.
            auto dashes = rules::resized_dashes(std::move(stroke->dashes), p.count);
            if (!dashes) return false;
            stroke->dashes = std::move(*dashes);
          }
          return true;
        } else {
          (void)p;
          return false;
        }
      },
      property.value);
}

// "paint color" on a text's first fill recolours every span.
std::optional<Edits> text_colour_edits(const domain::Node& node, domain::Text text, const P::PaintColor& colour) {
  for (domain::TextSpan& span : text.spans) {
    span.style.color = domain::Rgba{colour.red, colour.green, colour.blue, colour.alpha};
    // The span must stop naming its own colour style as well, or it would hold both the new colour
    // and a reference to another source for it.
    span.color_style.reset();
  }
  Edits edits;
  if (names_style(node, domain::StyleKind::TextColor)) {
    edits.push_back(Edit{Edit::ClearNodeStyle{node.id, domain::StyleKind::TextColor}});
  }
  // The edit writes whole spans, not just their colour, so the Text style is detached too; the
  // spans already carry its values.
  if (names_style(node, domain::StyleKind::Text)) {
    edits.push_back(Edit{Edit::ClearNodeStyle{node.id, domain::StyleKind::Text}});
  }
  edits.push_back(Edit{Edit::TextSpans{node.id, std::move(text.spans)}});
  return edits;
}

}  // namespace

// ------------------------------------------------------------------ builders

std::optional<Edits> text_property_edits(const SelectedNode& selected, const P& property, const domain::Scene& scene,
                                         const domain::Document& document, std::optional<base::Vec2> box) {
  const domain::Node* node = scene.node(selected.node);
  // A node that is gone, or one for which text_with_styles yields no text, gives no edits.
  if (node == nullptr) return std::nullopt;
  std::optional<domain::Text> text = text_with_styles(*node, document);
  if (!text) return std::nullopt;
  // These five types must be the ones span_edits handles. One left out would reach block_edits and
  // be refused there.
  const bool span_level = std::holds_alternative<P::TextFamily>(property.value) ||
                          std::holds_alternative<P::TextWeight>(property.value) ||
                          std::holds_alternative<P::TextStyle>(property.value) ||
                          std::holds_alternative<P::TextSize>(property.value) ||
                          std::holds_alternative<P::TextLetterSpacing>(property.value);
  if (span_level) return span_edits(*node, std::move(*text), property);
  return block_edits(*node, *text, property, box);
}

std::optional<Edits> effect_property_edits(const SelectedNode& selected, const P& property,
                                           const domain::Scene& scene, const domain::Document& document) {
  const domain::Node* node = scene.node(selected.node);
  if (node == nullptr) return std::nullopt;
  const auto* styled = style_value_of<domain::StyleValue::Effect>(*node, domain::StyleKind::Effect, document);
  // Starts from what the node shows: the style's effects when it resolves, otherwise its own. This
  // is a copy, so neither the style nor the node changes here.
  std::vector<domain::Effect> stack = styled != nullptr ? styled->effects : node->effects;
  if (!apply_effect_property(stack, property)) return std::nullopt;
  // The whole resulting stack is checked, not just the effect that changed. A blur set to 300
  // passes the step above and is refused here, since the limit is 256.
  if (!std::ranges::all_of(stack, effect_in_range)) return std::nullopt;
  Edits edits;
  if (names_style(*node, domain::StyleKind::Effect)) {
    edits.push_back(Edit{Edit::ClearNodeStyle{node->id, domain::StyleKind::Effect}});
  }
  edits.push_back(Edit{Edit::Effects{node->id, std::move(stack)}});
  return edits;
}

std::optional<Edits> paint_property_edits(const SelectedNode& selected, const P& property,
                                          const domain::Scene& scene, const domain::Document& document) {
  const domain::Node* node = scene.node(selected.node);
  if (node == nullptr) return std::nullopt;
  const bool is_text = node->data.get_if<domain::Text>() != nullptr;

  // Text keeps the colour in its spans, so recolouring its first fill has to be caught before the
  // general fill path, which works on a list of paints.
  if (const auto* colour = std::get_if<P::PaintColor>(&property.value);
      colour != nullptr && colour->stack == -1 && colour->paint == 0 && is_text) {
    std::optional<domain::Text> text = text_with_styles(*node, document);
    if (!text) return std::nullopt;
    return text_colour_edits(*node, std::move(*text), *colour);
  }
  if (const auto* style = std::get_if<P::PaintStyle>(&property.value)) {
    // A stroke index selects the stroke slot, even on a text; otherwise the node's type decides
    // between the text and the plain colour slot. The edit only names the style, so no paints are
    // copied.
    const domain::StyleKind slot = style->stack >= 0 ? domain::StyleKind::StrokeColor
                                   : is_text          ? domain::StyleKind::TextColor
                                                      : domain::StyleKind::Color;
    return Edits{Edit{Edit::SetNodeStyleSlot{node->id, style->style, slot}}};
  }

  // strokes_of and fill_of return pointers into this copy, so the lists can be changed and moved
  // from while the scene's node stays untouched.
  domain::NodeData data = node->data;
  if (is_stroke_property(property)) {
    // Starts from the node's own strokes and leaves a StrokeColor style attached, unlike the
    // stroke paint path at the end, which replaces that style's value.
    std::vector<domain::Stroke>* strokes = domain::strokes_of(data);
    if (strokes == nullptr || !apply_stroke_property(*strokes, property)) return std::nullopt;
    return Edits{Edit{Edit::Strokes{node->id, std::move(*strokes)}}};
  }

  const std::int32_t stack = stack_of(property);
  // -1 is the fill and 0 upwards are strokes; anything lower addresses nothing. The cast to an
  // unsigned index further down depends on this check.
  if (stack < -1) return std::nullopt;
  Edits edits;
  if (stack == -1) {
    const auto* styled = style_value_of<domain::StyleValue::Color>(*node, domain::StyleKind::Color, document);
    std::vector<domain::Paint>* own = domain::fill_of(data);
    // A resolved style is enough to edit from, even when the payload has no fill list of its own;
    // with neither there is nothing to change.
    if (styled == nullptr && own == nullptr) return std::nullopt;
    std::vector<domain::Paint> list = styled != nullptr ? styled->paints : *own;
    if (!apply_paint_property(list, property)) return std::nullopt;
    if (names_style(*node, domain::StyleKind::Color)) {
      edits.push_back(Edit{Edit::ClearNodeStyle{node->id, domain::StyleKind::Color}});
    }
    edits.push_back(Edit{Edit::Paints{node->id, std::move(list)}});
    return edits;
  }
  std::vector<domain::Stroke>* strokes = domain::strokes_of(data);
  if (strokes == nullptr || static_cast<std::size_t>(stack) >= strokes->size()) return std::nullopt;
  if (const auto* styled = style_value_of<domain::StyleValue::Color>(*node, domain::StyleKind::StrokeColor, document)) {
    // The style colours the node's strokes together and is detached below, so each stroke needs
    // its paints, not just the edited one. With two strokes and an edit on stack 1, stroke 0 would
    // otherwise fall back to its own older paints.
    for (domain::Stroke& stroke : *strokes) stroke.paints = styled->paints;
  }
  if (!apply_paint_property((*strokes)[static_cast<std::size_t>(stack)].paints, property)) return std::nullopt;
  if (names_style(*node, domain::StyleKind::StrokeColor)) {
    edits.push_back(Edit{Edit::ClearNodeStyle{node->id, domain::StyleKind::StrokeColor}});
  }
  // Strokes are written back as a complete list, so the ones not addressed travel along with the
  // changed one.
  edits.push_back(Edit{Edit::Strokes{node->id, std::move(*strokes)}});
  return edits;
}

}  // namespace florn::renderer::window
