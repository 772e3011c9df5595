/*
 * Filters and pages lists by value and escapes text byte by byte. The functions share no state and
 * leave their inputs as they are; the node filter relies on a bounded walk up the parent links,
 * run once for each id.
 */
#include "editor/context/list_helpers.hpp"

#include <algorithm>

namespace florn::renderer::window {

namespace {

// Whether a walk up from `id` meets a node of `selected`; the walk gives
// up (answering no) once it took as many steps as the scene has nodes.
bool has_selected_ancestor_within(const domain::NodeId& id, const std::set<domain::NodeId>& selected,
                           const domain::Scene& scene) {
  const domain::Node* node = scene.node(id);
  // A proper chain of n nodes has at most n - 1 parent links, so this limit never cuts one short;
  // two nodes that are each other's parent end after two steps.
  std::size_t steps = scene.nodes().size();
  while (node != nullptr && node->parent && steps > 0) {
    --steps;
    if (selected.contains(*node->parent)) return true;
    node = scene.node(*node->parent);
  }
  return false;
}

}  // namespace

std::vector<domain::NodeId> without_selected_ancestors(const std::vector<domain::NodeId>& ids,
                                                      const std::set<domain::NodeId>& selected,
                                                      const domain::Scene& scene) {
  std::vector<domain::NodeId> out;
  for (const domain::NodeId& id : ids) {
    // An id the scene does not hold has no ancestors to find, so it is kept.
    if (!has_selected_ancestor_within(id, selected, scene)) out.push_back(id);
  }
  return out;
}

std::vector<NamedItem> items_matching(const std::vector<NamedItem>& items, std::string_view query) {
  std::vector<NamedItem> out;
  for (const NamedItem& item : items) {
    if (item.name.find(query) != std::string::npos) out.push_back(item);
  }
  return out;
}

std::vector<std::string> names_page(const std::vector<NamedItem>& items, std::uint64_t offset, std::uint64_t limit) {
  std::vector<std::string> out;
  // Also keeps the subtraction below from wrapping. With 10 items, offset 8 and limit 5, `take` is
  // 2.
  if (offset >= items.size()) return out;
  // Counted from the offset, so offset + limit is never formed.
  const std::uint64_t take = std::min<std::uint64_t>(limit, items.size() - offset);
  out.reserve(take);
  for (std::uint64_t i = 0; i < take; ++i) out.push_back(items[offset + i].name);
  return out;
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // `char` may be signed; without the cast a byte such as 0xE9 could be negative and index
    // outside `kHex`. Here it gives "%E9".
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (kept) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

}  // namespace florn::renderer::window
