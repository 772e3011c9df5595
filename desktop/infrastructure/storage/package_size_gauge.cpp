/*
 * Computes how many bytes a document's scene files and document.json would take as compact JSON.
 * Scenes are measured one by one: the file without its nodes is serialized afresh, while node
 * records are looked up in what the previous measure kept and serialized only when no size is
 * found there. The sizes collect in a new map that replaces scenes_ once the scenes are done. A
 * scene that fails empties scenes_, because sizes may already have been moved out of it.
 */
#include "infrastructure/storage/package_size_gauge.hpp"

#include <optional>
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
  std::unordered_map<domain::SceneId, SceneMeasure> measured;
  // The bytes of a record the scene held, the very same object, when it
  // was last measured.
  const auto known_bytes = [](const SceneMeasure* before, const Chunk::value_type& entry) -> std::optional<std::uint64_t> {
    if (before == nullptr) return std::nullopt;
    const auto at = before->nodes.locate(entry.id);
    if (!at.found) return std::nullopt;
    const auto& chunk = before->nodes.order().shared_chunk(at.chunk);
    if (!same_object(chunk.get()[at.position].node, entry.node)) return std::nullopt;
    const auto bytes = before->chunks.find(&chunk.get());
    // The chunk's sizes may already have been moved to the new measure by measure_nodes. The
    // record is then serialized again, which costs time but gives the same number.
    if (bytes == before->chunks.end()) return std::nullopt;
    return bytes->second.records[at.position];
  };
  const auto measure_nodes = [&](const domain::Scene& scene, SceneMeasure* before,
                                 SceneMeasure& now) -> base::Result<std::uint64_t, format::DocumentWriteError> {
    std::uint64_t total = 0;
    const auto& order = scene.nodes().order();
    for (std::size_t i = 0; i < order.chunk_count(); ++i) {
      const Chunk& chunk = order.chunk(i);
      if (before != nullptr) {
        // A chunk at a remembered address is unchanged, so its total is taken without visiting its
        // records. extract hands the sizes over without copying them.
        if (auto same = before->chunks.find(&chunk); same != before->chunks.end()) {
          total += same->second.total;
          now.chunks.insert(before->chunks.extract(same));
          continue;
        }
      }
      ChunkBytes bytes;
      bytes.records.reserve(chunk.size());
      for (const auto& entry : chunk) {
        std::optional<std::uint64_t> record = known_bytes(before, entry);
        if (!record) {
          FLORN_TRY(const auto value, format::node_to_json_value(*entry.node));
          record = kNodeKey + compact_bytes(value);
        }
        bytes.records.push_back(*record);
        bytes.total += *record;
      }
      total += bytes.total;
      now.chunks.emplace(&chunk, std::move(bytes));
    }
    return total;
  };

  std::uint64_t total = 0;
  json::Value::Array index;
  index.reserve(document.scenes().size());
  for (const domain::Scene& scene : document.scenes()) {
    const domain::Scene bare(scene.id(), scene.name(), scene.kind(), scene.camera(), scene.prototype_device(),
                             scene.root(), domain::OrderedNodes());
    auto file = format::scene_to_json_value(bare);
    if (!file) {
      scenes_.clear();
      return std::unexpected(file.error());
    }
    json::Value entry = json::Value::object({});
    for (const char* name : {"id", "name", "kind"}) {
      // Moved, not copied: these members are counted with the scene's index entry in
      // document.json, so they must leave the file before its bytes are counted below.
      if (file->find(name) != nullptr) entry.set(name, file->remove(name));
    }
    entry.set("file", json::Value::string("scenes/" + scene.id().to_string() + ".json"));
    index.push_back(std::move(entry));
    total += compact_bytes(*file) + 1;

    const auto found = scenes_.find(scene.id());
    SceneMeasure* before = found == scenes_.end() ? nullptr : &found->second;
    // The node list stored here keeps the chunks alive, so the addresses used as keys in chunks
    // stay valid until the next measure.
    SceneMeasure& now = measured.insert_or_assign(scene.id(), SceneMeasure{scene.nodes(), {}}).first->second;
    auto nodes = measure_nodes(scene, before, now);
    if (!nodes) {
      scenes_.clear();
      return std::unexpected(nodes.error());
    }
    // Keys are included but separators are not: two records of 100 bytes bring 2 * (39 + 100) =
    // 278 here, and the comma between them adds 1 below.
    total += *nodes;
    // The commas between the scene's records.
    if (!scene.nodes().empty()) total += scene.nodes().size() - 1;
  }
  // Replacing the whole map also forgets scenes the document no longer has.
  scenes_ = std::move(measured);
  const domain::Document bare(document.id(), document.schema_version(), document.name(), {}, document.styles(),
                              document.pixel_grid(), document.snap_to_pixel(), document.themes(),
                              document.active_theme_name(), document.libraries());
  // scenes_ is complete by now, so a failure here does not need to clear it.
  FLORN_TRY(auto value, format::document_to_json_value(bare));
  value.set("scenes", json::Value::array(std::move(index)));
  return total + compact_bytes(value) + 1;
}

}  // namespace florn::infrastructure::storage
