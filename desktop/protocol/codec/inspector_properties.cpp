/*
 * Converts the inspector's property block between its structs and US-separated wire text. Decoding
 * takes fields strictly by position from an iterator shared with the caller, so each encoder must
 * write its fields in the order its decoder reads them. Lists inside a field use commas and tildes
 * instead of US, and the export view is escaped into a single field. The first bad or missing
 * field ends decoding with an empty outer optional, and the shared iterator has then already moved
 * on.
 */
#include "protocol/codec/inspector_properties.hpp"

#include <algorithm>
#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/wire_names.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {
namespace {

// "-" for absent, else each piece read by `read` and joined by "~".
template <typename T, typename Read>
std::optional<std::optional<std::vector<T>>> read_per_node(std::optional<std::string_view> field, Read read) {
  // Two levels of optional keep apart failure (outer empty) and an absent list (outer set, inner
  // empty).
  if (!field) return std::nullopt;
  if (*field == "-") return std::optional<std::vector<T>>{};
  std::vector<T> lists;
  FieldIter pieces = split_fields(*field, '~');
  while (auto piece = pieces.next()) {
    auto list = read(*piece);
    if (!list) return std::nullopt;
    lists.push_back(std::move(*list));
  }
  return std::optional<std::vector<T>>{std::move(lists)};
}

// Inverse of read_per_node: entries writing a, b and c give the field a~b~c, so no entry may write
// a tilde itself.
template <typename T, typename Write>
std::string write_per_node(const std::optional<std::vector<T>>& lists, Write write) {
  if (!lists) return "-";
  std::string out;
  for (std::size_t i = 0; i < lists->size(); ++i) {
    if (i > 0) out += '~';
    out += write((*lists)[i]);
  }
  return out;
}

}  // namespace

std::optional<ExportView> ExportView::decode(std::string_view block) {
  FieldIter fields = split_fields(block, US);
  const auto view = fields.next().and_then(parse_u64);
  const auto count = fields.next().and_then(parse_u64);
  if (!view || !count || *count > domain::exports::max_settings) return std::nullopt;
  ExportView out{*view, {}, {}, {}};
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto format = fields.next().and_then(domain::from_wire<domain::ExportFormat>);
    const auto scale = fields.next().and_then(parse_finite_f32);
    const auto suffix = fields.next();
    if (!format || !scale || *scale <= 0.0f || *scale > domain::exports::max_scale || !suffix) return std::nullopt;
    // The portability rule applies to the unescaped text, so unescaping has to come first.
    std::string text = unescape_field(*suffix);
    if (!domain::exports::suffix_is_portable(text)) return std::nullopt;
    out.settings.push_back({*format, *scale, std::move(text)});
  }
  const auto destinations = fields.next().and_then(parse_u64);
  if (!destinations) return std::nullopt;
  // Never more than the fields the block still holds.
  const auto left = static_cast<std::uint64_t>(std::count(fields.rest().begin(), fields.rest().end(), US)) +
                    (fields.done() ? 0 : 1);
  // With a, b and c left, two separators give left = 3. A count of 2 leaves c as the trailing
  // text; a count of 3 passes here but fails below, since no trailing field remains. The bound
  // also limits reserve and lets the loop dereference next() without a test.
  if (*destinations > left) return std::nullopt;
  out.destinations.reserve(*destinations);
  for (std::uint64_t i = 0; i < *destinations; ++i) out.destinations.push_back(unescape_field(*fields.next()));
  const auto trailing = fields.next();
  if (!trailing || !fields.done()) return std::nullopt;
  out.trailing = unescape_field(*trailing);
  return out;
}

// Texts are escaped one by one so that a US inside them cannot split the block. The separators
// between fields stay raw, which is why encode_inspector_properties escapes the result once more.
std::string ExportView::encode() const {
  std::string out = fmt::format("{}{}{}", view, US, settings.size());
  for (const auto& setting : settings) {
    fmt::format_to(std::back_inserter(out), "{}{}{}{}{}{}", US, domain::to_wire(setting.format), US,
                   base::display_f32(setting.scale), US, escape_field(setting.suffix));
  }
  fmt::format_to(std::back_inserter(out), "{}{}", US, destinations.size());
  for (const auto& destination : destinations) fmt::format_to(std::back_inserter(out), "{}{}", US, escape_field(destination));
  fmt::format_to(std::back_inserter(out), "{}{}", US, escape_field(trailing));
  return out;
}

std::optional<std::optional<float>> next_optional_number(FieldIter& fields) {
  const auto text = fields.next();
  if (!text) return std::nullopt;
  if (text->empty()) return std::optional<float>{};
  const auto value = parse_finite_f32(*text);
  if (!value) return std::nullopt;
  return std::optional<float>{*value};
}

std::optional<InspectorProperties> decode_inspector_properties(FieldIter& fields) {
  InspectorProperties block;
  const auto supported = fields.next();
  if (!supported) return std::nullopt;
  if (!supported->empty()) {
    FieldIter words = split_fields(*supported, ',');
    while (auto word = words.next()) {
      auto property = Property::from_wire(*word);
      if (!property) return std::nullopt;
      block.supported.push_back(std::move(*property));
    }
  }
  std::string line;
  for (const std::size_t index : Property::all_properties()) {
    const auto field = fields.next();
    if (!field) return std::nullopt;
    // A mixed property uses up its field but adds no entry, so values can be shorter than the
    // all-properties list.
    if (*field == kMixedMarker) continue;
    // Rebuilds the line Property::decode expects: the word, US, then the value with its commas
    // turned back into US. A field 1,2 becomes word US 1 US 2. The replacement covers just the
    // last field->size() characters, so the word is left as it is.
    line.assign(Property::word_at(index));
    line += US;
    line += *field;
    std::replace(line.end() - static_cast<std::ptrdiff_t>(field->size()), line.end(), ',', US);
    FieldIter value_fields = split_fields(line, US);
    auto property = Property::decode(value_fields);
    if (!property) return std::nullopt;
    block.values.push_back(std::move(*property));
  }
  for (auto& number : block.numbers) {
    auto read = next_optional_number(fields);
    if (!read) return std::nullopt;
    number = *read;
  }
  // Each call takes the next field, so these statements must stay in wire order: paints, strokes,
  // effects.
  auto paints = read_per_node<PaintList>(fields.next(), decode_paint_list);
  if (!paints) return std::nullopt;
  auto strokes = read_per_node<StrokeList>(fields.next(), decode_stroke_list);
  if (!strokes) return std::nullopt;
  auto effects = read_per_node<std::vector<domain::Effect>>(fields.next(), decode_effect_list);
  if (!effects) return std::nullopt;
  block.paints = std::move(*paints);
  block.strokes = std::move(*strokes);
  block.effects = std::move(*effects);
  const auto view = fields.next();
  if (!view) return std::nullopt;
  if (*view != "-") {
    // Undoes the outer escaping only; ExportView::decode then unescapes the single texts. The
    // temporary lasts until that call returns, and the result holds its own strings.
    block.export_view = ExportView::decode(unescape_field(*view));
    if (!block.export_view) return std::nullopt;
  }
  return block;
}

void encode_inspector_properties(std::string& line, const InspectorProperties& block) {
  line += US;
  for (std::size_t i = 0; i < block.supported.size(); ++i) {
    if (i > 0) line += ',';
    line += block.supported[i].wire();
  }
  for (const std::size_t index : Property::all_properties()) {
    line += US;
    // Matches by value.index(), not by position, so the order of values does not matter; of two
    // entries with the same index the first is written.
    const auto found = std::find_if(block.values.begin(), block.values.end(),
                                    [&](const Property& p) { return p.value.index() == index; });
    if (found == block.values.end()) {
      line += kMixedMarker;
      continue;
    }
    // encode() starts with the wire word and one separator: for a word of 5 characters, 6 are
    // dropped and the bare value is left.
    std::string fields = found->encode().substr(found->wire().size() + 1);
    std::replace(fields.begin(), fields.end(), US, ',');
    line += fields;
  }
  for (const auto& number : block.numbers) {
    line += US;
    if (number) line += base::display_f32(*number);
  }
  line += US;
  line += write_per_node(block.paints, [](const PaintList& list) {
    return list ? encode_paints(std::span<const domain::Paint>(*list)) : encode_paints(std::nullopt);
  });
  line += US;
  line += write_per_node(block.strokes, [](const StrokeList& list) {
    return list ? encode_strokes(std::span<const domain::Stroke>(*list)) : encode_strokes(std::nullopt);
  });
  line += US;
  line += write_per_node(block.effects, [](const std::vector<domain::Effect>& list) { return encode_effects(list); });
  line += US;
  line += block.export_view ? escape_field(block.export_view->encode()) : std::string("-");
}

}  // namespace florn::protocol
