/*
 * Copies the text out before restarting the session, since begin replaces it.
 */
#include "renderer/canvas/omnibar/field.hpp"

#include <utility>

namespace florn::renderer::omnibar {

std::string Field::take() {
  std::string text = editing_.text();
  editing_.begin(std::string());
  return text;
}

}  // namespace florn::renderer::omnibar
