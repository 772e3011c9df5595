#pragma once
// Component instance overrides on the control wire: the value text, whose
// form the override key chooses, and the node path inside the instance (a
// count of 1 or 2, then that many node identities) and the one rule on
// its length that every road to an override checks before it is sent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/scene/overrides.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

// The renderer composites two levels of nesting, so a deeper step would
// change a node that reaches no canvas.
inline constexpr std::size_t kMaxOverridePathSteps = 2;

// Nothing for a path of 1 to 2 steps; otherwise the refusal that names the
// path's form (no step) or the limit and the count given.
[[nodiscard]] std::optional<std::string> override_path_length_refusal(std::size_t steps);

// Text field-escaped; paints as a paint list; "1"/"0"; a float; four radii
// joined by ",".
std::string encode_override_value(const domain::OverrideValue& value);
// Read in the form `key` expects. Ranges beyond the form's are
// `OverrideValue::is_valid`'s.
std::optional<domain::OverrideValue> decode_override_value(domain::OverrideKey key, std::string_view text);

// US, the count, then US and each identity.
void encode_override_path(std::string& line, const domain::OverridePath& path);
std::optional<domain::OverridePath> decode_override_path(FieldIter& fields);

}  // namespace florn::protocol
