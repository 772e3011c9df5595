/*
 * Reads a document package, a folder or a zip archive, into a checked Document, and splits a
 * Document into the files of a package. Reads go through open_container, so the code above it does
 * not care which form the package has. load joins the scene files of a current package into one
 * value, and decode_document_value then migrates, decodes and validates it. Writing runs the other
 * way: package_values_of separates the scenes from the index, and package_files_of turns the parts
 * into text. A single byte budget covers document.json and its scenes together.
 */
#include "infrastructure/storage/document_package.hpp"

#include <limits>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/document_migration.hpp"
#include "infrastructure/storage/package_size_gauge.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace {

using Cases = DocumentPackageErrorCases;
namespace store = application::documents;

std::string package_quoted(const std::filesystem::path& path) { return base::quoted_path(path.native()); }


// A text as a debug listing writes it: quoted, with backslash escapes.
std::string package_debug_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Compared as unsigned: where char is signed, the bytes of non-ASCII text are negative and
        // would be taken for control characters. They pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Gives a rule broken in the package's layout the same error case as a JSON syntax error, so
// callers handle both alike.
DocumentPackageError package_malformed(std::string text, const std::filesystem::path& path) {
  return Cases::Malformed{json::Error::custom(std::move(text)), path};
}

// Reports all problems the document finds in one error, not just the first.
base::Result<void, DocumentPackageError> refuse_problems(const domain::Document& document,
                                                         const std::filesystem::path& path) {
  const auto problems = document.validation_problems();
  if (problems.empty()) return {};
  std::vector<DocumentValidationError> list;
  for (const auto& problem : problems) list.push_back({problem.path, problem.message});
  return std::unexpected(Cases::Invalid{path, std::move(list)});
}

}  // namespace

std::string Cases::Prepare::message() const {
  return "the package at " + package_quoted(path) + " could not be prepared: " + error.message();
}
std::string Cases::Missing::message() const { return "no document is at " + package_quoted(path); }
std::string Cases::Read::message() const {
  return "the document at " + package_quoted(path) + " could not be read: " + error.message();
}
std::string Cases::TooLarge::message() const {
  return "the document at " + package_quoted(path) + " exceeds the " + std::to_string(limit) + "-byte read limit";
}
std::string Cases::Write::message() const {
  return "the document at " + package_quoted(path) + " could not be written: " + error.message();
}
std::string Cases::Malformed::message() const {
  return "the document at " + package_quoted(path) + " is not readable as one: " + error.message();
}
// Writes the problems as a bracketed list, with location and problem escaped so that quotes or
// line breaks in them cannot blur where an entry ends.
std::string Cases::Invalid::message() const {
  std::string list = "[";
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (i > 0) list += ", ";
    list += "DocumentValidationError { location: " + package_debug_text(problems[i].location) +
            ", problem: " + package_debug_text(problems[i].problem) + " }";
  }
  return "the document at " + package_quoted(path) + " failed structural validation: " + list + "]";
}
std::string Cases::Unsupported::message() const {
  return "the document at " + package_quoted(path) + " cannot be opened by this build: " + error.message();
}
std::string Cases::Assets::message() const {
  return "the package at " + package_quoted(path) + " has no usable asset store: " + error.message();
}

// Folds the package's cases into the fewer ones of the store: Prepare and Assets become Unusable,
// Read and TooLarge become Read, Malformed and Invalid become Invalid. The path travels
// separately, so only the inner reason is passed on. A case added to the package error needs its
// own branch here, as the lambda has no return after the last one.
store::DocumentStoreError document_store_error_from_package_error(const DocumentPackageError& error) {
  using Store = store::DocumentStoreErrorCases;
  return std::visit(
      [](const auto& e) -> store::DocumentStoreError {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Cases::Prepare>) return Store::Unusable{e.path, e.error.message()};
        if constexpr (std::is_same_v<T, Cases::Missing>) return Store::Missing{e.path};
        if constexpr (std::is_same_v<T, Cases::Read>) return Store::Read{e.path, e.error.message()};
        if constexpr (std::is_same_v<T, Cases::TooLarge>) {
          return Store::Read{e.path, "document exceeds the " + std::to_string(e.limit) + "-byte read limit"};
        }
        if constexpr (std::is_same_v<T, Cases::Write>) return Store::Write{e.path, e.error.message()};
        if constexpr (std::is_same_v<T, Cases::Malformed>) return Store::Invalid{e.path, e.error.message()};
        if constexpr (std::is_same_v<T, Cases::Invalid>) {
          // Joins the problems into one line, such as "a: x; b: y".
          std::string text;
          for (const auto& problem : e.problems) {
            if (!text.empty()) text += "; ";
            text += problem.location + ": " + problem.problem;
          }
          return Store::Invalid{e.path, text};
        }
        if constexpr (std::is_same_v<T, Cases::Unsupported>) return Store::Unsupported{e.path, e.error.message()};
        if constexpr (std::is_same_v<T, Cases::Assets>) return Store::Unusable{e.path, e.error.message()};
      },
      error.variant());
}

// Opens the archive once to prove that it reads as one, then lets it go. The package keeps only
// the name and its own duplicate of the parent handle, so the caller's handle may be closed
// afterwards, and later reads open the archive again by name.
base::Result<DocumentPackage, DocumentPackageError> DocumentPackage::open_zip(int parent, std::string name,
                                                                              std::filesystem::path display_path) {
  auto checked = ZipContainer::open(parent, name);
  if (!checked) {
    // A file that is there but does not read as an archive is a damaged
    // document, not a place without one.
    if (checked.error().kind == IoError::Kind::InvalidData) {
      return std::unexpected(Cases::Read{checked.error(), display_path});
    }
    return std::unexpected(Cases::Prepare{checked.error(), display_path});
  }
  auto folder = duplicate_handle(parent);
  if (!folder) return std::unexpected(Cases::Prepare{folder.error(), display_path});
  return DocumentPackage(std::move(display_path), std::move(name), std::make_shared<OwnedFd>(std::move(*folder)),
                         true);
}

// Takes over the folder handle and reads nothing yet; a folder without a document is noticed only
// at the first read. The read-only variant below differs just in the last constructor argument.
base::Result<DocumentPackage, DocumentPackageError> DocumentPackage::open_directory(
    OwnedFd folder, std::filesystem::path display_path) {
  return DocumentPackage(std::move(display_path), std::nullopt, std::make_shared<OwnedFd>(std::move(folder)), false);
}

base::Result<DocumentPackage, DocumentPackageError> DocumentPackage::open_directory_read_only(
    OwnedFd folder, std::filesystem::path display_path) {
  return DocumentPackage(std::move(display_path), std::nullopt, std::make_shared<OwnedFd>(std::move(folder)), true);
}

// Opens a fresh container on each call. A zip name means an archive inside the held folder;
// without one the held folder is the package itself. Both come back behind the same interface.
base::Result<std::unique_ptr<PackageContainer>, IoError> DocumentPackage::open_container() const {
  if (zip_name_) {
    FLORN_TRY(auto zip, ZipContainer::open(folder_->get(), *zip_name_));
    return std::make_unique<ZipContainer>(std::move(zip));
  }
  FLORN_TRY(auto directory, DirectoryContainer::open(folder_->get()));
  return std::make_unique<DirectoryContainer>(std::move(directory));
}

base::Result<std::string, DocumentPackageError> DocumentPackage::read_document_json() const {
  // The path is for messages: it names document.json below the display path even when the package
  // is an archive.
  const std::filesystem::path path = display_path_ / "document.json";
  // Shared by opening the container and reading the entry, so an archive that has vanished since
  // open_zip also counts as Missing.
  auto classify = [&path](const IoError& error) -> DocumentPackageError {
    switch (error.kind) {
      case IoError::Kind::NotFound: return Cases::Missing{path};
      case IoError::Kind::FileTooLarge: return Cases::TooLarge{kDocumentReadBudget, path};
      default: return Cases::Read{error, path};
    }
  };
  auto container = open_container();
  if (!container) return std::unexpected(classify(container.error()));
  auto bytes = (*container)->read_bounded("document.json", kDocumentReadBudget);
  if (!bytes) return std::unexpected(classify(bytes.error()));
  return std::move(*bytes);
}

// Reads document.json, fills in the scene bodies when the version is the current one, and leaves
// migration and validation to decode_document_value. Errors name document.json, except when a
// scene file itself cannot be read or parsed.
base::Result<domain::Document, DocumentPackageError> DocumentPackage::load() const {
  const std::filesystem::path document_path = display_path_ / "document.json";
  FLORN_TRY(auto bytes, read_document_json());
  auto parsed = json::parse(bytes);
  if (!parsed) return std::unexpected(Cases::Malformed{parsed.error(), document_path});
  json::Value value = std::move(*parsed);
  auto envelope = format::schema_envelope_from_value(value);
  if (!envelope) return std::unexpected(Cases::Malformed{envelope.error(), document_path});
  // Only the current version keeps scenes in files of their own; older documents carry them inline
  // and go straight to decoding.
  if (envelope->schema_version == domain::Document::current_schema_version) {
    auto container = open_container();
    if (!container) return std::unexpected(Cases::Read{container.error(), document_path});
    json::Value* scenes = value.kind() == json::Value::Kind::Object ? value.find_mutable("scenes") : nullptr;
    if (scenes != nullptr && scenes->kind() == json::Value::Kind::Array) {
      // document.json counts against the budget too, so many small scenes cannot add up to more
      // than one large document may hold.
      std::uint64_t consumed = bytes.size();
      for (json::Value& entry : scenes->as_array()) {
        const json::Value* file = entry.find("file");
        if (file == nullptr || file->kind() != json::Value::Kind::String) {
          return std::unexpected(package_malformed("v8 scene index requires file", document_path));
        }
        const json::Value* id = entry.find("id");
        if (id == nullptr || id->kind() != json::Value::Kind::String) {
          return std::unexpected(package_malformed("v8 scene index requires id", document_path));
        }
        const std::string file_text(file->as_string());
        // The name must be exactly what the id gives, "scenes/s1.json" for "s1", so the index
        // cannot point a scene at some other entry of the package.
        if (file_text != "scenes/" + std::string(id->as_string()) + ".json") {
          return std::unexpected(package_malformed("scene file must match its scene id", document_path));
        }
        // With a budget of 100 and a 60-byte document.json, the first scene may have 40 bytes; if
        // it takes 30, the next may have 10. The comparison comes first because the unsigned
        // subtraction would otherwise wrap to a huge limit.
        const std::uint64_t left = consumed >= kDocumentReadBudget ? 0 : kDocumentReadBudget - consumed;
        auto scene_bytes = (*container)->read_bounded(file_text, left);
        if (!scene_bytes) {
          if (scene_bytes.error().kind == IoError::Kind::FileTooLarge) {
            // Reports the whole budget and the document's path, since the scene may be small and
            // only the sum too large.
            return std::unexpected(Cases::TooLarge{kDocumentReadBudget, document_path});
          }
          // A scene that is not there is a Read error, not Missing, which is kept for a package
          // without a document.
          return std::unexpected(Cases::Read{scene_bytes.error(), display_path_ / file_text});
        }
        consumed += scene_bytes->size();
        auto scene = json::parse(*scene_bytes);
        if (!scene) return std::unexpected(Cases::Malformed{scene.error(), display_path_ / file_text});
        // The member only locates the body; package_values_of sets it anew on writing.
        entry.remove("file");
        if (scene->kind() != json::Value::Kind::Object) {
          return std::unexpected(package_malformed("scene file must be an object", document_path));
        }
        // Checked before anything is merged: set replaces a member of the same name, so a body
        // with its own "id" would silently change the scene the index announced.
        for (const auto& member : scene->as_object()) {
          if (member.name == "id" || member.name == "name" || member.name == "kind" || member.name == "file") {
            return std::unexpected(package_malformed("scene body may not override index fields", document_path));
          }
        }
        for (const auto& member : scene->as_object()) entry.set(member.name, member.value);
      }
    }
  }
  return decode_document_value(std::move(value), document_path);
}

// Needs only document.json and its envelope: scenes are not read and the schema version is not
// compared here. Any failure gives none, so the caller cannot tell an unreadable package from an
// absent one.
std::optional<domain::DocumentId> DocumentPackage::document_identity() const {
  auto bytes = read_document_json();
  if (!bytes) return std::nullopt;
  auto value = json::parse(*bytes);
  if (!value) return std::nullopt;
  auto envelope = format::schema_envelope_from_value(*value);
  if (!envelope) return std::nullopt;
  return envelope->id;
}

// Hashes the stored bytes, not the decoded document, so a change in spacing alone gives another
// digest. A package without document.json gives an empty digest and no error.
base::Result<ContentDigest, DocumentPackageError> content_digest(const DocumentPackage& package) {
  auto document = package.read_document_json();
  if (!document) {
    if (document.error().is<Cases::Missing>()) return ContentDigest();
    return std::unexpected(document.error());
  }
  std::string input;
  // Puts the length before the bytes, eight bytes with the lowest first: 300 becomes 2c 01 and six
  // zeros. Without it, bytes moved from the end of one part to the start of the next would give
  // the same input.
  const auto append_part = [&input](std::string_view bytes) {
    std::uint64_t length = bytes.size();
    for (int i = 0; i < 8; ++i) input += static_cast<char>((length >> (8 * i)) & 0xff);
    input += bytes;
  };
  append_part(*document);
  auto value = json::parse(*document);
  // Text that does not parse, or has no version, still gets a digest, taken from document.json
  // alone.
  const json::Value* version = value && value->kind() == json::Value::Kind::Object ? value->find("schemaVersion") : nullptr;
  if (version != nullptr && version->kind() == json::Value::Kind::Unsigned && version->as_unsigned() == 8) {
    auto container = package.open_container();
    if (!container) return std::unexpected(Cases::Read{container.error(), package.display_path() / "document.json"});
    const json::Value* scenes = value->find("scenes");
    if (scenes != nullptr && scenes->kind() == json::Value::Kind::Array) {
      std::uint64_t consumed = document->size();
      for (const json::Value& entry : scenes->as_array()) {
        const json::Value* file = entry.find("file");
        // An index entry without a file name adds no part; its text is already covered by
        // document.json.
        if (file == nullptr || file->kind() != json::Value::Kind::String) continue;
        // The same shared budget as in load, but a scene past it is reported here as a Read error.
        const std::uint64_t left = consumed >= kDocumentReadBudget ? 0 : kDocumentReadBudget - consumed;
        auto bytes = (*container)->read_bounded(file->as_string(), left);
        if (!bytes) return std::unexpected(Cases::Read{bytes.error(), package.display_path() / file->as_string()});
        append_part(*bytes);
        consumed += bytes->size();
      }
    }
  }
  return ContentDigest(
      base::blake3(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size())));
}

namespace {

// The document's value split into the package's files, in writing order:
// each scene's record without "id", "name" and "kind", then the document
// whose scenes became index entries.
base::Result<std::vector<std::pair<std::string, json::Value>>, format::DocumentWriteError> package_values_of(
    const domain::Document& document) {
  FLORN_TRY(auto value, format::document_to_json_value(document));
  std::vector<std::pair<std::string, json::Value>> values;
  json::Value* scenes = value.find_mutable("scenes");
  if (scenes != nullptr && scenes->kind() == json::Value::Kind::Array) {
    values.reserve(scenes->as_array().size() + 1);
    for (json::Value& scene : scenes->as_array()) {
      json::Value index = json::Value::object({});
      // Copied before the loop below takes the id out of the scene.
      const std::string id = scene.find("id") != nullptr ? std::string(scene.find("id")->as_string()) : std::string();
      std::string file = "scenes/" + id + ".json";
      // These members move to the index and leave the body, which load refuses if it still holds
      // one of them. A member the scene lacks is left out of the index too.
      for (const char* name : {"id", "name", "kind"}) {
        if (scene.find(name) != nullptr) index.set(name, scene.remove(name));
      }
      index.set("file", json::Value::string(file));
      // The name was copied into the index just before, so it can be moved here; the body is moved
      // out before its slot receives the index entry.
      values.emplace_back(std::move(file), std::move(scene));
      scene = std::move(index);
    }
  }
  // Comes last, once the scenes inside it have been replaced by index entries. Two scenes give
  // three files.
  values.emplace_back("document.json", std::move(value));
  return values;
}

std::string package_text(const json::Value& value, json::Layout layout) {
  // The closing newline is part of the file and so counts towards its size.
  return json::to_text(value, json::WriterOptions{layout, json::FloatPolicy::Shortest}) + "\n";
}

// The files in `layout`; none as soon as they pass `limit` together.
std::optional<std::vector<PackageFile>> package_files_within(
    const std::vector<std::pair<std::string, json::Value>>& values, json::Layout layout, std::uint64_t limit) {
  std::vector<PackageFile> files;
  files.reserve(values.size());
  std::uint64_t total = 0;
  for (const auto& [name, value] : values) {
    files.push_back({name, package_text(value, layout)});
    total += files.back().bytes.size();
    // Exactly the limit still passes: with 100, files of 60 and 40 bytes are accepted and 60 and
    // 41 are not. Stopping here spares writing out the remaining files.
    if (total > limit) return std::nullopt;
  }
  return files;
}

}  // namespace

// Prefers the readable layout and falls back to the compact one when the pretty files together
// exceed the write limit.
base::Result<std::vector<PackageFile>, format::DocumentWriteError> package_files_of(const domain::Document& document) {
  FLORN_TRY(const auto values, package_values_of(document));
  if (auto pretty = package_files_within(values, json::Layout::Pretty, kDocumentWriteLimit)) return std::move(*pretty);
  // No sum can exceed the largest 64-bit number, so this call does return files and may be
  // dereferenced. They can still be larger than kDocumentWriteLimit, which is not refused here.
  return std::move(*package_files_within(values, json::Layout::Compact, std::numeric_limits<std::uint64_t>::max()));
}

// Measures with a gauge made for this call, so nothing carries over from one document to the next.
base::Result<std::uint64_t, format::DocumentWriteError> compact_package_bytes(const domain::Document& document) {
  return PackageSizeGauge().measure(document);
}

std::string write_limit_refusal() {
  return "document exceeds the " + std::to_string(kDocumentWriteLimit) + "-byte write limit";
}

// Takes the value by copy or move because migration rewrites it in place. The steps depend on
// their order: version check, migration, decoding, validation.
base::Result<domain::Document, DocumentPackageError> decode_document_value(json::Value value,
                                                                           const std::filesystem::path& path) {
  auto envelope = format::schema_envelope_from_value(value);
  if (!envelope) return std::unexpected(Cases::Malformed{envelope.error(), path});
  // Read before migration, which overwrites the version in the value.
  const std::uint32_t version = envelope->schema_version;
  constexpr std::uint32_t current = domain::Document::current_schema_version;
  // The lower bound must be tested before migrate is called: it would stamp a version 2 document
  // as current without having rewritten it.
  if (version < 3 || version > current) {
    return std::unexpected(Cases::Unsupported{
        domain::DocumentError(domain::DocumentErrorCases::UnsupportedSchemaVersion{version, current}), path});
  }
  document_migration::migrate(value, version);
  auto document = format::document_from_json_value(value);
  if (!document) return std::unexpected(Cases::Malformed{document.error(), path});
  // A document that decodes but breaks a structural rule is refused as well, so callers get no
  // half-valid one.
  FLORN_TRY_VOID(refuse_problems(*document, path));
  return std::move(*document);
}

// The counterpart of loading for a document in memory: it runs the same structural check, but
// demands exactly the current version, since nothing is migrated on the way out.
base::Result<void, DocumentPackageError> check_storable(const domain::Document& document,
                                                        const std::filesystem::path& path) {
  constexpr std::uint32_t current = domain::Document::current_schema_version;
  if (document.schema_version() != current) {
    return std::unexpected(Cases::Unsupported{
        domain::DocumentError(domain::DocumentErrorCases::UnsupportedSchemaVersion{document.schema_version(), current}),
        path});
  }
  return refuse_problems(document, path);
}

}  // namespace florn::infrastructure::storage
