#include "infrastructure/format/document_json.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/json/decode.hpp"
#include "base/json/readers.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/scene_json.hpp"

namespace florn::infrastructure::format {

namespace {

using json::Value;

// The style table, themes and library references have no records in this
// build yet: an empty list reads, anything else is refused rather than
// dropped.
template <typename T>
auto empty_only(std::string_view what) {
  return [what](json::Source& in) -> json::Read<T> {
    auto shape = in.peek();
    if (!shape) return std::unexpected(std::move(shape).error());
    if (*shape == json::Shape::Array) {
      if (auto entered = in.enter_array(); !entered) return std::unexpected(std::move(entered).error());
      auto more = in.next_element();
      if (!more) return std::unexpected(std::move(more).error());
      if (!*more) {
        if (auto left = in.leave_array(); !left) return std::unexpected(std::move(left).error());
        return T{};
      }
      in.abandon_array();
    }
    return std::unexpected(in.locate(json::Error::custom(std::string(what) + " cannot be read by this build")));
  };
}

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
       json::defaulted("styles", &DocumentRecord::styles, empty_only<domain::Styles>("a style table")),
       json::defaulted("themes", &DocumentRecord::themes, empty_only<std::vector<domain::Theme>>("themes")),
       json::optional("activeTheme", &DocumentRecord::active_theme),
       json::defaulted("libraries", &DocumentRecord::libraries,
                       empty_only<std::vector<domain::LibraryRef>>("library references"))}};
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
  std::vector<Value::Member> object;
  object.push_back({"id", id_value(document.id())});
  object.push_back({"name", Value::string(document.name())});
  object.push_back({"schemaVersion", Value::unsigned_integer(document.schema_version())});
  if (document.pixel_grid()) object.push_back({"pixelGrid", Value::boolean(true)});
  if (document.snap_to_pixel()) object.push_back({"snapToPixel", Value::boolean(true)});
  Value::Array scenes;
  scenes.reserve(document.scenes().size());
  for (const domain::Scene& scene : document.scenes()) {
    FLORN_TRY(Value written, scene_to_json_value(scene));
    scenes.push_back(std::move(written));
  }
  object.push_back({"scenes", Value::array(std::move(scenes))});
  auto without_writer = [](std::string what) {
    return std::unexpected(DocumentWriteError{DocumentWriteError::Kind::WithoutWriter, std::move(what)});
  };
  if (!document.styles().empty()) return without_writer("the style table");
  if (!document.themes().empty()) return without_writer("the themes");
  if (document.active_theme_name()) object.push_back({"activeTheme", Value::string(*document.active_theme_name())});
  if (!document.libraries().empty()) return without_writer("the library references");
  return Value::object(std::move(object));
}

base::Result<SchemaEnvelope, json::Error> schema_envelope_from_value(const json::Value& value) {
  return json::decode(value, envelope_reader());
}

base::Result<domain::Document, json::Error> document_from_json_value(const json::Value& value) {
  auto record = json::decode(value, document_record_reader());
  if (!record) return std::unexpected(std::move(record).error());
  return domain::Document(record->id, record->schema_version, std::move(record->name), std::move(record->scenes),
                          std::move(record->styles), record->pixel_grid, record->snap_to_pixel,
                          std::move(record->themes), std::move(record->active_theme), std::move(record->libraries));
}

}  // namespace florn::infrastructure::format
