// Fuzz target for the message codecs and the value readers: any line
// goes through the request, command and property readers and every value
// reader. Whatever reads is written back, and that text must read again
// and write the same text (so floats compare by their written bits).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "protocol/codec/command.hpp"
#include "protocol/codec/inspector_properties.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/interaction_fields.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/fuzz/round_trip.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace FLORN_UNIT {

using namespace florn;
using namespace florn::protocol;

using fuzz::check_text_form;
using fuzz::require;

// The same for field forms, which read from an iterator and append fields.
template <typename Decode, typename Encode>
void check_field_form(std::string_view input, Decode decode, Encode encode) {
  // Decoding may stop before the end of the input: fields left unread are not checked, so a
  // readable beginning is enough to test the round trip.
  FieldIter fields = split_fields(input, kUnitSeparator);
  const auto value = decode(fields);
  if (!value) return;
  std::string written;
  encode(written, *value);
  // Field encoders put US before every field, the first included. Dropping that one character
  // makes the text start at its first field; kept, it would read as an extra empty field. An
  // encoder passed here must append something, because `substr(1)` throws on an empty string.
  FieldIter again_fields = split_fields(std::string_view(written).substr(1), kUnitSeparator);
  const auto again = decode(again_fields);
  require(again.has_value());
  std::string rewritten;
  encode(rewritten, *again);
  // Compares texts, not values, so the value types need no equality and a NaN could not fail the
  // check by differing from itself.
  require(rewritten == written);
}

}  // namespace FLORN_UNIT

// Hands the same bytes to each reader in turn. A reader that refuses the input ends only its own
// check, and the next one still runs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  check_text_form(input, Request::decode, [](const Request& r) { return r.encode(); });
  check_text_form(input, Command::decode, [](const Command& c) { return c.encode(); });
  check_text_form(
      input,
      [](std::string_view text) {
        // `Property::decode` reads from an iterator but `encode` returns a whole text, so this
        // wrapper lets it use the text check instead of the field check.
        FieldIter fields = split_fields(text, kUnitSeparator);
        return Property::decode(fields);
      },
      [](const Property& p) { return p.encode(); });

  check_text_form(input, decode_effect_list, [](const auto& e) { return encode_effects(e); });
  check_text_form(input, decode_shape, [](const auto& s) { return encode_shape(s); });
  check_text_form(input, decode_interaction_target, encode_interaction_target);
  check_text_form(input, ExportView::decode, [](const ExportView& v) { return v.encode(); });
  // The key is not part of the value text, yet it decides how that text is read, so the input is
  // tried under each listed key.
  for (const auto key : {domain::OverrideKey::Text, domain::OverrideKey::Fill, domain::OverrideKey::Visible,
                         domain::OverrideKey::Opacity, domain::OverrideKey::CornerRadius}) {
    check_text_form(
        input, [key](std::string_view text) { return decode_override_value(key, text); }, encode_override_value);
  }

  check_field_form(input, decode_text_span, encode_text_span);
  check_field_form(input, decode_style_value, encode_style_value);
  check_field_form(input, decode_sizing, encode_sizing);
  check_field_form(input, decode_override_path, encode_override_path);
  // Strict and lenient run apart, and each rereads its own output by its own rules: a count of
  // zero passes only the lenient reader.
  check_field_form(
      input, [](FieldIter& f) { return decode_subpaths(f, GeometryCheck::Strict); },
      [](std::string& out, const auto& s) { encode_subpaths(out, s); });
  check_field_form(
      input, [](FieldIter& f) { return decode_subpaths(f, GeometryCheck::Lenient); },
      [](std::string& out, const auto& s) { encode_subpaths(out, s); });
  // `encode_interaction` writes no leading US, so it is added here for `check_field_form` to drop.
  check_field_form(input, decode_interaction,
                   [](std::string& out, const domain::Interaction& i) { out += kUnitSeparator + encode_interaction(i); });
  check_field_form(input, decode_inspector_properties, encode_inspector_properties);
  check_field_form(
      input,
      [](FieldIter& f) -> std::optional<domain::TextBlock> {
        // The layout reader takes the mode as an argument, so the first field is pulled off before
        // the rest is handed over.
        const auto mode = f.next();
        if (!mode) return std::nullopt;
        return decode_text_layout(*mode, f);
      },
      encode_text_layout);
  return 0;
}
