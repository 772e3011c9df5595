#pragma once
// Small list helpers the window's input, panel and control code share:
// which selected nodes an action applies to, named-item search and paging
// for control replies, and the percent-encoding of request parameters.
// None of them changes the document or fails; a missing node or scene
// leaves its element out.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

// The ids none of whose ancestors (followed through parent links in
// `scene`) is in `selected`, in order. A walk stops after as many steps as
// the scene has nodes, so a parent cycle cannot hold it.
[[nodiscard]] std::vector<domain::NodeId> without_selected_ancestors(const std::vector<domain::NodeId>& ids,
                                                                    const std::set<domain::NodeId>& selected,
                                                                    const domain::Scene& scene);

// An item a control reply lists by name.
struct NamedItem {
  std::string name;
};

// The items whose name contains `query` (bytes compared as they are), in
// order; an empty query matches every item.
[[nodiscard]] std::vector<NamedItem> items_matching(const std::vector<NamedItem>& items, std::string_view query);

// Copies of the names of at most `limit` items from `offset` on. Both come
// from clients: an offset past the end gives an empty page, and no sum of
// the two wraps.
[[nodiscard]] std::vector<std::string> names_page(const std::vector<NamedItem>& items, std::uint64_t offset,
                                                  std::uint64_t limit);

// `text` with every byte outside A–Z, a–z, 0–9, "-", ".", "_" and "~"
// written as "%" and two upper-case hex digits. Safe on any thread.
[[nodiscard]] std::string percent_encode(std::string_view text);

}  // namespace florn::renderer::window
