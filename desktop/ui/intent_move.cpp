// `Intent`'s moves, in a unit of their own (see intent.cpp).

#include "ui/intent.hpp"

namespace florn::ui {

Intent::Intent(Intent&&) noexcept = default;
Intent& Intent::operator=(Intent&&) noexcept = default;

}  // namespace florn::ui
