#pragma once
// The document's JSON form, the main entry of this folder: the writer of a
// whole `Document` (scenes inline), the envelope reader storage runs first,
// and the reader of the document record. Nothing here touches a file.
//
// The folder holds one file per record family, each with the family's
// writers and readers together: enum_names (wire names of every
// enumeration), number_json and id_json (shared forms), paint_json,
// stroke_json, effect_json, layout_json, prototype_json, frame_json,
// node_data_json (the payload dispatch), node_json, scene_json and this
// file. To add a record family: give it `<family>_json.hpp/.cpp` with a
// writer building a `json::Value` (members put in declaration order under
// their omission rules) and a reader declared with `json::Record`,
// `json::Union` or `json::Names` (records inside a payload use
// `kTaggedRecord`/`kTaggedVariant` from number_json.hpp); then call it
// from its holder. A new payload kind adds its reader to the payload union
// and a `PayloadWriter` overload in node_data_json.cpp.

#include <cstdint>
#include <optional>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/json/record.hpp"
#include "base/json/value.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "infrastructure/format/document_write_error.hpp"

namespace florn::infrastructure::format {

// The part of "document.json" read before anything else.
struct SchemaEnvelope {
  std::uint32_t schema_version = 0;
  std::optional<domain::DocumentId> id;
  bool operator==(const SchemaEnvelope&) const = default;
};

// The document object with every scene inline. Fails, producing nothing,
// only on a broken node container or an unwritable payload.
[[nodiscard]] base::Result<json::Value, DocumentWriteError> document_to_json_value(const domain::Document& document);

// "schemaVersion" (u32, required) and "id" (null or a UUID text), from an
// object (other members ignored) or an array of one or two elements.
[[nodiscard]] base::Result<SchemaEnvelope, json::Error> schema_envelope_from_value(const json::Value& value);

// The document record of a version-8 value; the first fault ends the read
// and nothing partly read is returned.
[[nodiscard]] base::Result<domain::Document, json::Error> document_from_json_value(const json::Value& value);

}  // namespace florn::infrastructure::format
