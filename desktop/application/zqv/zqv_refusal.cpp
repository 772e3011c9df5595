/*
 * Puts a fixed lead before the refusal's text, which stays unchanged.
 */
#include "application/zqv/zqv_refusal.hpp"

#include "base/text/format.hpp"

namespace florn::application::zqv {

std::string ZqvRefusal::message() const { return fmt::format("Tovrek import refused: {}", text); }

}  // namespace florn::application::zqv
