#include "base/text/float_text.hpp"

namespace florn::base {

std::string display_f32(float value) { return display_f64(value); }
std::string display_f64(double) { return {}; }
std::string debug_f32(float value) { return debug_f64(value); }
std::string debug_f64(double) { return {}; }

}  // namespace florn::base
