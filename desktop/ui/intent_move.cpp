// `Intent`'s moves, and its kinds built from an alternative, in a unit of
// their own (see intent.cpp).

#include "ui/intent.hpp"

#include "base/variant/variant_from.hpp"

namespace florn::ui {

Intent::Intent(Intent&&) noexcept = default;
Intent& Intent::operator=(Intent&&) noexcept = default;

Intent::Kind Intent::kind_from(std::size_t index, void* alternative) {
  return base::variant_from<Kind>(index, alternative);
}

}  // namespace florn::ui
