#include "infrastructure/storage/package_size_gauge.hpp"

#include <string>
#include <utility>

#include "base/json/writer.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/format/node_json.hpp"
#include "infrastructure/format/scene_json.hpp"

namespace florn::infrastructure::storage {
namespace {

std::uint64_t compact_bytes(const json::Value& value) { return json::to_text(value).size(); }

// The quoted id and its colon before each record of a scene's "nodes".
constexpr std::uint64_t kNodeKey = 2 + 36 + 1;

}  // namespace

// Counted a piece at a time: a scene's file without its nodes, then each
// node as the scene's "nodes" member holds it ("<id>":{...}, separated by
// commas), then "document.json" without scenes, then its index entries.
// The whole document's tree is never built.
base::Result<std::uint64_t, format::DocumentWriteError> PackageSizeGauge::measure(const domain::Document& document) {
  std::unordered_map<const Chunk*, Measured> kept;
  const auto chunk_bytes = [&](const base::Shared<Chunk>& shared) -> base::Result<std::uint64_t, format::DocumentWriteError> {
    const Chunk* key = &shared.get();
    if (const auto found = kept.find(key); found != kept.end()) return found->second.bytes;
    if (auto found = chunks_.find(key); found != chunks_.end()) {
      const std::uint64_t bytes = found->second.bytes;
      kept.emplace(key, std::move(found->second));
      chunks_.erase(found);
      return bytes;
    }
    std::uint64_t bytes = 0;
    for (const auto& entry : shared.get()) {
      FLORN_TRY(const auto record, format::node_to_json_value(*entry.node));
      bytes += kNodeKey + compact_bytes(record);
    }
    kept.emplace(key, Measured{shared, bytes});
    return bytes;
  };

  std::uint64_t total = 0;
  json::Value::Array index;
  index.reserve(document.scenes().size());
  for (const domain::Scene& scene : document.scenes()) {
    const domain::Scene bare(scene.id(), scene.name(), scene.kind(), scene.camera(), scene.prototype_device(),
                             scene.root(), domain::OrderedNodes());
    FLORN_TRY(auto file, format::scene_to_json_value(bare));
    json::Value entry = json::Value::object({});
    for (const char* name : {"id", "name", "kind"}) {
      if (file.find(name) != nullptr) entry.set(name, file.remove(name));
    }
    entry.set("file", json::Value::string("scenes/" + scene.id().to_string() + ".json"));
    index.push_back(std::move(entry));
    total += compact_bytes(file) + 1;
    const auto& order = scene.nodes().order();
    for (std::size_t i = 0; i < order.chunk_count(); ++i) {
      auto bytes = chunk_bytes(order.shared_chunk(i));
      if (!bytes) {
        chunks_.clear();
        return std::unexpected(bytes.error());
      }
      total += *bytes;
    }
    // The commas between the scene's records.
    if (!scene.nodes().empty()) total += scene.nodes().size() - 1;
  }
  chunks_ = std::move(kept);
  const domain::Document bare(document.id(), document.schema_version(), document.name(), {}, document.styles(),
                              document.pixel_grid(), document.snap_to_pixel(), document.themes(),
                              document.active_theme_name(), document.libraries());
  FLORN_TRY(auto value, format::document_to_json_value(bare));
  value.set("scenes", json::Value::array(std::move(index)));
  return total + compact_bytes(value) + 1;
}

}  // namespace florn::infrastructure::storage
