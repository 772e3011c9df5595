#include "renderer/interaction/layout/layout_cache.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/layout/incremental.hpp"
#include "domain/layout/layout_change.hpp"
#include "domain/layout/resolve.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::layout {

namespace cache_detail {

constexpr std::size_t total_capacity = 4096;
constexpr std::size_t per_scene = 4;
// A version that differs from a cached one in up to this many nodes (a drag
// of a selection moves them all at once) is updated from it
// (`incremental::updates_for`).
constexpr std::size_t most_changes = 64;

struct Entry {
  domain::Scene scene;
  SharedLayout layout;
  std::uint64_t stamp = 0;
  // Written by readers under the read lock, hence atomic.
  std::atomic<std::uint64_t> last_use{0};

  Entry(domain::Scene s, SharedLayout l, std::uint64_t st, std::uint64_t use)
      : scene(std::move(s)), layout(std::move(l)), stamp(st), last_use(use) {}
};

struct Cache {
  std::shared_mutex lock;
  std::unordered_map<domain::SceneId, std::vector<std::unique_ptr<Entry>>> scenes;
  std::atomic<std::uint64_t> uses{0};
};

// Made on first use and never destroyed: worker threads may still call in
// while the process exits.
Cache& cache() {
  static Cache* const instance = new Cache();
  return *instance;
}

thread_local Lookup last = Lookup::Resolved;

// The versions this thread's last new version put out of the cache. Freeing
// one gives back every layout table no newer version shares, which can take
// longer than the update that made the new version: they are freed when the
// thread next makes a version or calls `release_retired`, not under the lock
// and not before the caller has used what it looked up.
thread_local std::vector<std::unique_ptr<Entry>> retired;

}  // namespace cache_detail

SharedLayout of(const domain::Scene& scene) {
  using namespace cache_detail;
  Cache& c = cache();
  const std::uint64_t use = c.uses.fetch_add(1, std::memory_order_relaxed);
  const std::uint64_t stamp = scene.stamp();

  SharedLayout base;
  std::optional<std::vector<domain::layout::incremental::SingleChange>> changes;
  {
    const std::shared_lock read(c.lock);
    const auto found = c.scenes.find(scene.id());
    if (found != c.scenes.end()) {
      for (const auto& entry : found->second) {
        if (entry->stamp != stamp) continue;
        entry->last_use.store(use, std::memory_order_relaxed);
        last = Lookup::Cached;
        return entry->layout;
      }
      // Most recently used first. Other readers move `last_use` meanwhile,
      // so the sort compares a snapshot: an order that changed under it
      // would break the sort's own bounds.
      std::vector<std::pair<std::uint64_t, const Entry*>> order;
      order.reserve(found->second.size());
      for (const auto& entry : found->second) {
        order.emplace_back(entry->last_use.load(std::memory_order_relaxed), entry.get());
      }
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& ranked : order) {
        const Entry* candidate = ranked.second;
        changes = domain::layout::incremental::node_changes(candidate->scene, scene, most_changes);
        if (changes.has_value()) {
          base = candidate->layout;
          break;
        }
      }
    }
  }

  Shaper shaper;
  SharedLayout made;
  const auto same_inputs = [](const domain::layout::incremental::SingleChange& one) { return one.same_inputs; };
  if (base != nullptr && std::ranges::all_of(*changes, same_inputs)) {
    made = base;
    last = Lookup::Carried;
  } else if (base != nullptr) {
    Resolved copy = *base;
    for (const domain::layout::LayoutChange& update : domain::layout::incremental::updates_for(scene, *changes)) {
      copy.update(scene, update, shaper);
    }
    made = std::make_shared<const Resolved>(std::move(copy));
    const auto flow = [](const domain::layout::incremental::SingleChange& one) {
      return one.change.kind == domain::layout::LayoutChange::Kind::FlowChanged;
    };
    last = std::ranges::any_of(*changes, flow) ? Lookup::UpdatedFlow : Lookup::UpdatedProperty;
  } else {
    made = std::make_shared<const Resolved>(domain::layout::resolve(scene, shaper));
    last = Lookup::Resolved;
  }

  // What the last new version put out goes now; what this one puts out is
  // kept aside, not destroyed under the lock.
  retired.clear();
  auto take_out = [&](std::vector<std::unique_ptr<Entry>>& list, auto&& which) {
    for (auto& entry : list) {
      if (which(*entry)) retired.push_back(std::move(entry));
    }
    std::erase(list, nullptr);
  };
  {
    const std::unique_lock write(c.lock);
    std::size_t total = 0;
    for (const auto& [id, list] : c.scenes) total += list.size();
    if (total >= total_capacity) {
      const domain::SceneId* oldest_scene = nullptr;
      std::uint64_t oldest_stamp = 0;
      std::uint64_t oldest_use = 0;
      for (const auto& [id, list] : c.scenes) {
        for (const auto& entry : list) {
          const std::uint64_t u = entry->last_use.load(std::memory_order_relaxed);
          if (oldest_scene == nullptr || u < oldest_use) {
            oldest_scene = &id;
            oldest_use = u;
            oldest_stamp = entry->stamp;
          }
        }
      }
      if (oldest_scene != nullptr) {
        const auto it = c.scenes.find(*oldest_scene);
        take_out(it->second, [&](const Entry& e) { return e.stamp == oldest_stamp; });
        if (it->second.empty()) c.scenes.erase(it);
      }
    }
    auto& list = c.scenes[scene.id()];
    take_out(list, [&](const Entry& e) { return e.stamp == stamp; });
    if (list.size() >= per_scene) {
      std::size_t least = 0;
      for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i]->last_use.load(std::memory_order_relaxed) < list[least]->last_use.load(std::memory_order_relaxed)) {
          least = i;
        }
      }
      retired.push_back(std::move(list[least]));
      list[least] = std::move(list.back());
      list.pop_back();
    }
    list.push_back(std::make_unique<Entry>(scene, made, stamp, use));
  }
  return made;
}

void release_retired() { cache_detail::retired.clear(); }

void forget_scenes_except(std::span<const domain::SceneId> kept) {
  using namespace cache_detail;
  Cache& c = cache();
  std::vector<std::vector<std::unique_ptr<Entry>>> gone;
  {
    const std::unique_lock write(c.lock);
    for (auto it = c.scenes.begin(); it != c.scenes.end();) {
      if (std::ranges::find(kept, it->first) != kept.end()) {
        ++it;
        continue;
      }
      gone.push_back(std::move(it->second));
      it = c.scenes.erase(it);
    }
  }
  // Freed here, not under the lock.
}

base::Affine2 local_of(const std::optional<domain::layout::ResolvedFrame>& frame, const domain::Node& node) {
  base::Affine2 local = node.transform.to_affine_2d();
  if (frame.has_value()) {
    local.e = frame->x;
    local.f = frame->y;
  }
  return local;
}

base::Affine2 world_of(const std::optional<domain::layout::ResolvedFrame>& frame, const domain::Node& node,
                       const base::Affine2& parent) {
  return parent * local_of(frame, node);
}

bool is_placed(const domain::Scene& scene, const domain::NodeId& node) {
  if (!scene.nodes().contains_key(node)) return false;
  const auto frame = of(scene)->get(node);
  return frame.has_value() && frame->placed;
}

Lookup last_lookup() { return cache_detail::last; }

std::size_t cached_entries() {
  auto& c = cache_detail::cache();
  const std::shared_lock read(c.lock);
  std::size_t total = 0;
  for (const auto& [id, list] : c.scenes) total += list.size();
  return total;
}

std::size_t cached_versions(const domain::SceneId& scene) {
  auto& c = cache_detail::cache();
  const std::shared_lock read(c.lock);
  const auto found = c.scenes.find(scene);
  return found == c.scenes.end() ? 0 : found->second.size();
}

}  // namespace florn::renderer::layout
