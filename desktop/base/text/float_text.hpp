#pragma once
// The text forms of numbers that every message of the system uses. Digits
// always come from std::to_chars (shortest round trip); the layout is ours.
// fmt's own float output differs and is never used for these texts.

#include <string>

namespace florn::base {

// Display form: shortest digits that read back to the same value, laid out
// positionally, never an exponent. 16 -> "16", 1e-7f -> "0.0000001",
// -0 -> "-0", NaN -> "NaN", infinities -> "inf" / "-inf".
std::string display_f32(float value);
std::string display_f64(double value);

// Debug form: the same digits; whole values get ".0" ("16.0", "-0.0"); the
// exponent form (no "+") when |v| < 1e-4 or |v| >= 1e16: "1e16", "1.5e-5".
std::string debug_f32(float value);
std::string debug_f64(double value);

}  // namespace florn::base
