#pragma once
// fmt, included through this header everywhere. fmt 9 leaves its formatting
// loop (`detail::vformat_to<char>`, which every `format_to` and every log line
// runs, and behind it all of fmt's integer and floating-point writers) to be
// compiled in every unit that formats into a buffer: about 3 s of a sanitized
// compile and 400 KB of object code a unit. The shared library exports that
// instantiation, and declaring it here lets every unit call the library's one.
// fmt 10 makes the same declaration itself.

#include <fmt/format.h>

#if FMT_VERSION >= 90000 && FMT_VERSION < 100000 && !defined(FMT_HEADER_ONLY)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<buffer_context<char>>, locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif
