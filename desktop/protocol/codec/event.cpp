#include "protocol/codec/event.hpp"

#include <utility>

namespace florn::protocol {
namespace {

template <typename T>
bool deep_equal(const T& a, const T& b) {
  return a == b;
}
bool deep_equal(const Event::Selected& a, const Event::Selected& b) { return *a.selection == *b.selection; }
bool deep_equal(const Event::StatusChanged& a, const Event::StatusChanged& b) { return *a.status == *b.status; }

}  // namespace

std::string_view Event::verb() const {
  static constexpr std::string_view kVerbs[] = {
      "identity", "prototypemode", "componentrefused", "themes", "themepackage", "stylerefused",
      "sel",      "desel",         "scene",            "tool",   "status",       "scenes",
  };
  static_assert(std::size(kVerbs) == std::variant_size_v<Variant>);
  return kVerbs[value.index()];
}

bool operator==(const Event& a, const Event& b) {
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        return deep_equal(left, std::get<T>(b.value));
      },
      a.value);
}

}  // namespace florn::protocol
