#pragma once
// Field rules of control lines that are particular enough to stand alone:
// the optional on/off flag, the click count, the order of a node's style
// entries and the characters of agent run identifiers. Each works on one
// field or list; a refusal makes the caller refuse the whole line. The
// status event's defaulted numbers are `read_u32_or_zero` and
// `read_non_negative_or_zero` in event_fields.hpp.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace florn::protocol {

// "1" on, "0" off, the empty field when the setting stays as it is.
[[nodiscard]] std::string_view optional_flag_text(const std::optional<bool>& flag);

// The click command's count: 1 when the field is absent; otherwise an
// unsigned 8-bit decimal ("+" allowed) of 1, 2 or 3, else refused.
[[nodiscard]] std::optional<std::uint8_t> read_click_count(std::optional<std::string_view> field);

// True when each entry's `kind` is strictly after the one before it (so every
// kind appears once, in the kinds' order); zero or one entry always passes.
template <typename Entries>
[[nodiscard]] bool style_entries_in_order(const Entries& entries) {
  return std::ranges::adjacent_find(entries, [](const auto& a, const auto& b) { return !(a.kind < b.kind); }) ==
         std::ranges::end(entries);
}

// A model or provider name of an agent run: not empty, and only ASCII
// letters, digits, "-", ".", "/" and "_".
[[nodiscard]] bool is_run_identifier(std::string_view text);

}  // namespace florn::protocol
