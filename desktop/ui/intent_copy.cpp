// `Intent`'s copies, in a unit of their own (see intent.cpp).

#include "ui/intent.hpp"

namespace florn::ui {

Intent::Intent(const Intent&) = default;
Intent& Intent::operator=(const Intent&) = default;

}  // namespace florn::ui
