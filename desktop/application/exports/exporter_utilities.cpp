/*
 * Turns plain values into a loose node or a list of decimal texts; nothing is kept between calls,
 * so two nodes made from equal arguments differ in their id alone.
 */
#include "application/exports/exporter_utilities.hpp"

#include <utility>

namespace florn::application::exports {

domain::Node new_node_named(std::string_view name, domain::NodeData data) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = std::string(name);
  node.data = std::move(data);
  return node;
}

std::vector<std::string> numbers_to_strings(std::span<const std::uint32_t> numbers) {
  std::vector<std::string> texts;
  texts.reserve(numbers.size());
  for (const std::uint32_t number : numbers) texts.push_back(std::to_string(number));
  return texts;
}

}  // namespace florn::application::exports
