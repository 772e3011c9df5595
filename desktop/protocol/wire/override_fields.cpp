/*
 * Writes and reads the value and the node path of an instance override. The value text carries no
 * mark of its kind, so the reader must be given the same key that the value was written for. Fills
 * go through the paint list codec, and the other forms through the shared number, flag and escape
 * helpers. The path limit is enforced twice: as a message for whoever builds a path, and as a
 * plain refusal when one is read.
 */
#include "protocol/wire/override_fields.hpp"

#include <span>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// Adds a lower bound to the coordinate range, giving 0 up to but not including 16777216. Negative
// zero passes, as it is not less than zero.
std::optional<float> parse_radius(std::string_view text) {
  const auto value = parse_coordinate(text);
  if (!value || *value < 0.0f) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> override_path_length_refusal(std::size_t steps) {
  if (steps == 0) {
    return std::string(
        "name at least one node; an override path is instance handles inside the main, outermost first, with the "
        "node being overridden last");
  }
  if (steps <= kMaxOverridePathSteps) return std::nullopt;
  return fmt::format(
      "an override path may name at most {0} nodes, and {1} were given; the renderer composites {0} levels of "
      "nesting, so a deeper override would change a node that reaches no canvas",
      kMaxOverridePathSteps, steps);
}

std::string encode_override_value(const domain::OverrideValue& value) {
  using V = domain::OverrideValue;
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, V::Text>) {
          return escape_field(kind.text);
        } else if constexpr (std::is_same_v<T, V::Fill>) {
          // The span is always present here, so an empty fill is written as the empty text and not
          // as the "-" of an absent list.
          return encode_paints(std::span<const domain::Paint>(kind.paints));
        } else if constexpr (std::is_same_v<T, V::Visible>) {
          return std::string(flag_text(kind.visible));
        } else if constexpr (std::is_same_v<T, V::Opacity>) {
          return base::display_f32(kind.opacity);
        } else {
          // The corners go clockwise from the top left; the reader takes the four values in this
          // same order.
          const auto& r = kind.radius;
          return fmt::format("{},{},{},{}", base::display_f32(r.top_left), base::display_f32(r.top_right),
                             base::display_f32(r.bottom_right), base::display_f32(r.bottom_left));
        }
      },
      value.kind);
}

std::optional<domain::OverrideValue> decode_override_value(domain::OverrideKey key, std::string_view text) {
  using V = domain::OverrideValue;
  switch (key) {
    case domain::OverrideKey::Text:
      return V{V::Text{unescape_field(text)}};
    case domain::OverrideKey::Fill: {
      auto paints = decode_paint_list(text);
      // The outer optional is empty for a malformed list, the inner one for "-". Both are refused,
      // but the empty text passes as a fill with no paints.
      if (!paints || !*paints) return std::nullopt;
      return V{V::Fill{std::move(**paints)}};
    }
    case domain::OverrideKey::Visible: {
      const auto visible = parse_flag(text);
      if (!visible) return std::nullopt;
      return V{V::Visible{*visible}};
    }
    case domain::OverrideKey::Opacity: {
      const auto opacity = parse_unit_interval(text);
      if (!opacity) return std::nullopt;
      return V{V::Opacity{*opacity}};
    }
    case domain::OverrideKey::CornerRadius: {
      if (text == "-") return std::nullopt;
      FieldIter parts = split_fields(text, ',');
      const auto a = parts.next().and_then(parse_radius);
      const auto b = parts.next().and_then(parse_radius);
      const auto c = parts.next().and_then(parse_radius);
      const auto d = parts.next().and_then(parse_radius);
      // All four must be present and nothing may follow: "4,4,4" and "4,4,4,4,4" are both refused.
      if (!a || !b || !c || !d || !parts.done()) return std::nullopt;
      return V{V::CornerRadius{{*a, *b, *c, *d}}};
    }
  }
  return std::nullopt;
}

// Writes the path at whatever length it has. A path of three would go out with the count 3, which
// decode_override_path refuses, so the length has to be checked beforehand.
void encode_override_path(std::string& line, const domain::OverridePath& path) {
  fmt::format_to(std::back_inserter(line), "{}{}", kUnitSeparator, path.size());
  for (const auto& node : path) fmt::format_to(std::back_inserter(line), "{}{}", kUnitSeparator, node);
}

std::optional<domain::OverridePath> decode_override_path(FieldIter& fields) {
  const auto count = fields.next().and_then(parse_u64);
  // The count is bounded before any node is read, so a huge count costs no work.
  if (!count || *count < 1 || *count > kMaxOverridePathSteps) return std::nullopt;
  domain::OverridePath path;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto node = fields.next().and_then(parse_node_id);
    // Fewer nodes than the count promised ends here as well. The fields read so far stay consumed.
    if (!node) return std::nullopt;
    path.push_back(*node);
  }
  // Fields after the last node are left in the iterator for the caller.
  return path;
}

}  // namespace florn::protocol
