/*
 * Keeps a byte count and a last-use stamp per image, and picks victims by scanning for the oldest
 * stamp. It only does accounting: the caller supplies the clock and must release the images whose
 * ids are returned.
 */
#include "renderer/passes/image_renderer/image_budget.hpp"

#include <limits>

namespace florn::renderer {

namespace {

// Compares before adding, since a wrapped sum would look small and pass the budget test.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::vector<domain::AssetId> ImageBudget::admit(const domain::AssetId& id, std::uint64_t needed, std::uint64_t now) {
  std::vector<domain::AssetId> evicted;
  // With budget 100, images of 60 (older) and 30, and 40 needed, 130 is too much; evicting the 60
  // leaves 70.
  while (!usage_.empty() && saturating_add(resident_, needed) > budget_) {
    // The map is ordered by id, so the first of equal stamps is the smallest id.
    auto victim = usage_.begin();
    for (auto it = usage_.begin(); it != usage_.end(); ++it) {
      if (it->second.last_used < victim->second.last_used) victim = it;
    }
    // Clamps at zero because an unsigned subtraction would wrap.
    resident_ = victim->second.bytes > resident_ ? 0 : resident_ - victim->second.bytes;
    evicted.push_back(victim->first);
    usage_.erase(victim);
  }
  usage_[id] = {needed, now};
  resident_ = saturating_add(resident_, needed);
  return evicted;
}

void ImageBudget::touch(const domain::AssetId& id, std::uint64_t now) {
  if (const auto found = usage_.find(id); found != usage_.end()) found->second.last_used = now;
}

void ImageBudget::remove(const domain::AssetId& id) {
  const auto found = usage_.find(id);
  if (found == usage_.end()) return;
  resident_ = found->second.bytes > resident_ ? 0 : resident_ - found->second.bytes;
  usage_.erase(found);
}

}  // namespace florn::renderer
