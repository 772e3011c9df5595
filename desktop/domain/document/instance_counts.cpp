// `Document::component_instance_counts`: how many scene instance nodes
// place each component, kept up to date in the document's memo by counting
// again only the scenes whose instance tally object changed.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "domain/document/document.hpp"

namespace florn::domain {

namespace {

using Counts = std::map<SceneId, std::uint64_t>;

// The main scene `scene` is a variant of: its root's source holds a
// non-empty "ref" and a "main" naming one of `ids` in the hyphenated form.
std::optional<SceneId> variant_main(const Scene& scene, const std::set<SceneId>& ids) {
  const Node* root = scene.node(scene.root());
  if (root == nullptr) return std::nullopt;
  const auto ref = root->source.find("ref");
  if (ref == root->source.end() || ref->second.empty()) return std::nullopt;
  const auto main = root->source.find("main");
  if (main == root->source.end()) return std::nullopt;
  const auto id = SceneId::from_str(main->second);
  if (!id || !ids.contains(*id)) return std::nullopt;
  return *id;
}

void add_tally(Counts& totals, const Counts& tally) {
  for (const auto& [scene, count] : tally) totals[scene] += count;
}

// Entries that reach 0 stay until the caller sweeps them.
void subtract_tally(Counts& totals, const Counts& tally) {
  for (const auto& [scene, count] : tally) totals[scene] -= count;
}

}  // namespace

std::map<SceneId, std::uint64_t> Document::component_instance_counts() const {
  std::set<SceneId> ids;
  for (const Scene& scene : scenes_) ids.insert(scene.id());
  std::map<SceneId, SceneId> mains;
  for (const Scene& scene : scenes_) {
    if (const auto main = variant_main(scene, ids)) mains.insert_or_assign(scene.id(), *main);
  }

  return instance_count_cache_.with([&](InstanceCountMemo& memo) {
    for (auto it = memo.tallies.begin(); it != memo.tallies.end();) {
      if (ids.contains(it->first)) {
        ++it;
        continue;
      }
      subtract_tally(memo.totals, *it->second);
      it = memo.tallies.erase(it);
    }

    for (const Scene& scene : scenes_) {
      const InstanceCountMemo::Tally& current = scene.nodes().shared_instances();
      const auto cached = memo.tallies.find(scene.id());
      if (cached != memo.tallies.end()) {
        if (same_object(cached->second, current)) continue;
        subtract_tally(memo.totals, *cached->second);
        cached->second = current;
      } else {
        memo.tallies.emplace(scene.id(), current);
      }
      add_tally(memo.totals, *current);
      ++memo.tallies_counted;
    }
    std::erase_if(memo.totals, [](const auto& entry) { return entry.second == 0; });

    Counts counts;
    for (const auto& [instanced, count] : memo.totals) {
      const auto main = mains.find(instanced);
      counts[main == mains.end() ? instanced : main->second] += count;
    }
    return counts;
  });
}

}  // namespace florn::domain
