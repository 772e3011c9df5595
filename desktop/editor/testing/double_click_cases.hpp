#pragma once
// The cases of the double-click rule every place that detects one is tested
// with: two clicks count as one double click when they happened within
// 500 ms and 6 pixels of each other, by their own times where they carry
// them, whenever the window gets to route them.

#include <array>
#include <chrono>
#include <optional>

namespace florn::renderer::window::testing {

struct DoubleClickCase {
  const char* what;
  // By the clicks' own times; none: the clicks carry no time of their own.
  std::optional<std::chrono::milliseconds> apart;
  // By the window's clock when each is routed.
  std::chrono::milliseconds routed_apart;
  float dx;
  bool is_double;
};

inline constexpr std::array<DoubleClickCase, 6> kDoubleClickCases{{
    {"100 ms apart, routed 2 s apart behind a long frame", std::chrono::milliseconds(100),
     std::chrono::milliseconds(2000), 0, true},
    {"500 ms apart", std::chrono::milliseconds(500), std::chrono::milliseconds(0), 0, true},
    {"600 ms apart, routed together", std::chrono::milliseconds(600), std::chrono::milliseconds(0), 0, false},
    {"100 ms apart but 7 pixels", std::chrono::milliseconds(100), std::chrono::milliseconds(100), 7, false},
    {"no times of their own, routed 100 ms apart", std::nullopt, std::chrono::milliseconds(100), 0, true},
    {"no times of their own, routed 600 ms apart", std::nullopt, std::chrono::milliseconds(600), 0, false},
}};

}  // namespace florn::renderer::window::testing
