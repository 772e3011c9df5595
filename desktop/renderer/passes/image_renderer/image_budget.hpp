#pragma once
// `ImageBudget`: the bookkeeping behind the image texture store's budget of
// decoded pixel bytes: what each resident image costs and when it was last
// drawn, and which images go, least recently drawn first (ties by ascending
// asset id), to make room for a new one.

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "domain/scene/asset_id.hpp"

namespace florn::renderer {

class ImageBudget {
 public:
  static constexpr std::uint64_t default_budget = 402653184;

  struct Usage {
    std::uint64_t bytes = 0;
    std::uint64_t last_used = 0;
  };

  explicit ImageBudget(std::uint64_t budget = default_budget) : budget_(budget) {}

  // Evicts until `needed` more bytes fit, records the image with `now` and
  // returns the evicted ids in eviction order. `needed` must not exceed the
  // budget (callers refuse such images first).
  std::vector<domain::AssetId> admit(const domain::AssetId& id, std::uint64_t needed, std::uint64_t now);
  // Refreshes the image's last use when it is recorded.
  void touch(const domain::AssetId& id, std::uint64_t now);
  // Forgets the image; an unknown one changes nothing.
  void remove(const domain::AssetId& id);

  [[nodiscard]] bool holds(const domain::AssetId& id) const { return usage_.contains(id); }
  [[nodiscard]] std::uint64_t resident_bytes() const { return resident_; }
  [[nodiscard]] std::uint64_t budget_bytes() const { return budget_; }

 private:
  std::map<domain::AssetId, Usage> usage_;
  std::uint64_t resident_ = 0;
  std::uint64_t budget_;
};

}  // namespace florn::renderer
