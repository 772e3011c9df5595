/*
 * Turns a whole document into one JSON value and back. Writing walks the document's getters,
 * leaves out flags that are off and collections that are empty, and stops at the first scene that
 * cannot be written. Reading takes two steps: a record reader fills a plain struct, and only a
 * complete one is handed to the `Document` constructor. A second, smaller reader takes just the
 * schema version and the id, so a caller can look at these before decoding the rest.
 */
#include "infrastructure/format/document_json.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/json/decode.hpp"
#include "base/json/readers.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/library_json.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "infrastructure/format/style_json.hpp"
#include "infrastructure/format/theme_json.hpp"

namespace florn::infrastructure::format {

namespace {

using json::Value;

// Holds the decoded members until the whole read has succeeded, so a fault never leaves a
// half-built `Document`. Members the writer leaves out come back as false, empty or none.
struct DocumentRecord {
  domain::DocumentId id;
  std::string name;
  std::uint32_t schema_version = 0;
  bool pixel_grid = false;
  bool snap_to_pixel = false;
  std::vector<domain::Scene> scenes;
  domain::Styles styles;
  std::vector<domain::Theme> themes;
  std::optional<std::string> active_theme;
  std::vector<domain::LibraryRef> libraries;
};

const json::Record<DocumentRecord>& document_record_reader() {
  static const json::Record<DocumentRecord> record{
      "Document",
      {json::required("id", &DocumentRecord::id, &read_document_id), json::required("name", &DocumentRecord::name),
       json::required("schemaVersion", &DocumentRecord::schema_version),
       json::defaulted("pixelGrid", &DocumentRecord::pixel_grid),
       json::defaulted("snapToPixel", &DocumentRecord::snap_to_pixel),
       json::required("scenes", &DocumentRecord::scenes, json::list(&read_scene)),
       json::defaulted("styles", &DocumentRecord::styles, &read_styles),
       json::defaulted("themes", &DocumentRecord::themes, &read_themes),
       json::optional("activeTheme", &DocumentRecord::active_theme),
       json::defaulted("libraries", &DocumentRecord::libraries, &read_libraries)}};
  return record;
}

const json::Record<SchemaEnvelope>& envelope_reader() {
  // "id" takes null as none and may be left off the array form.
  static const json::Record<SchemaEnvelope> record{
      "SchemaEnvelope",
      {json::required("schemaVersion", &SchemaEnvelope::schema_version),
       json::defaulted("id", &SchemaEnvelope::id, json::optional(&read_document_id))}};
  return record;
}

}  // namespace

base::Result<json::Value, DocumentWriteError> document_to_json_value(const domain::Document& document) {
  Value::Object object;
  object.push_back({"id", id_value(document.id())});
  object.push_back({"name", Value::string(document.name())});
  object.push_back({"schemaVersion", Value::unsigned_integer(document.schema_version())});
  // Both flags are written only when true, because the reader takes an absent flag as false. With
  // the grid on and snapping off, the object gets "pixelGrid": true and no "snapToPixel" at all.
  if (document.pixel_grid()) object.push_back({"pixelGrid", Value::boolean(true)});
  if (document.snap_to_pixel()) object.push_back({"snapToPixel", Value::boolean(true)});
  Value::Array scenes;
  scenes.reserve(document.scenes().size());
  for (const domain::Scene& scene : document.scenes()) {
    // A scene that fails returns its error from this function at once, and the partly filled
    // object goes away with the locals.
    FLORN_TRY(Value written, scene_to_json_value(scene));
    scenes.push_back(std::move(written));
  }
  // Written even when there are no scenes, since the reader requires this member. The collections
  // below may be left out when empty because their readers are defaulted.
  object.push_back({"scenes", Value::array(std::move(scenes))});
  if (!document.styles().empty()) object.push_back({"styles", styles_to_json_value(document.styles())});
  if (!document.themes().empty()) object.push_back({"themes", themes_to_json_value(document.themes())});
  if (document.active_theme_name()) object.push_back({"activeTheme", Value::string(*document.active_theme_name())});
  if (!document.libraries().empty()) object.push_back({"libraries", libraries_to_json_value(document.libraries())});
  return Value::object(std::move(object));
}

base::Result<SchemaEnvelope, json::Error> schema_envelope_from_value(const json::Value& value) {
  return json::decode(value, envelope_reader());
}

base::Result<domain::Document, json::Error> document_from_json_value(const json::Value& value) {
  auto record = json::decode(value, document_record_reader());
  if (!record) return std::unexpected(std::move(record).error());
  // The arguments follow the constructor's order, not the record's: the version comes before the
  // name, and the two flags stand between styles and themes.
  return domain::Document(record->id, record->schema_version, std::move(record->name), std::move(record->scenes),
                          std::move(record->styles), record->pixel_grid, record->snap_to_pixel,
                          std::move(record->themes), std::move(record->active_theme), std::move(record->libraries));
}

}  // namespace florn::infrastructure::format
