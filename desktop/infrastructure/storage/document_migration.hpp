#pragma once
// Rewrites a parsed "document.json" of an older schema version (3 to 7)
// into the shape of the current version 8, in place, before the document
// record is decoded. It works on the generic JSON value so it can rewrite
// members the current records no longer have; whatever does not have the
// expected shape is passed over, and nothing is ever refused.

#include <cstdint>

#include "base/json/value.hpp"

namespace florn::infrastructure::document_migration {

// The solid paint of a colour value: {"type": "solid", "color": colour}.
json::Value solid_paint(json::Value color);

// The fill rule of version 3 for a frame or path payload: an object fill
// becomes one solid paint, an array stays, anything else becomes empty.
void migrate_fill(json::Value& data);

// Applies every step from `version` onwards, then stamps version 8. True
// when `version` was below 8; a version of 8 or above changes nothing.
bool migrate(json::Value& document, std::uint32_t version);

}  // namespace florn::infrastructure::document_migration
