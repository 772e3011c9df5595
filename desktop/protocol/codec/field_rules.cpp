/*
 * Stateless checks that turn one field's text into a value or a refusal, or a setting back into
 * its field text.
 */
#include "protocol/codec/field_rules.hpp"

#include "protocol/wire/numbers.hpp"

namespace florn::protocol {

std::string_view optional_flag_text(const std::optional<bool>& flag) { return flag ? flag_text(*flag) : ""; }

std::optional<std::uint8_t> read_click_count(std::optional<std::string_view> field) {
  if (!field) return 1;
  const auto count = parse_u8(*field);
  // parse_u8 already yields nothing for "256" or "2x"; the range then drops "0" and "4".
  if (!count || *count < 1 || *count > 3) return std::nullopt;
  return count;
}

bool is_run_identifier(std::string_view text) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == '_';
  };
  return !text.empty() && std::ranges::all_of(text, allowed);
}

}  // namespace florn::protocol
