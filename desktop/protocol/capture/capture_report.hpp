#pragma once
// `CaptureReport`: what a captured image shows and leaves out, handed to
// control clients beside the image. Built by the window (`finish_editor`) or
// fresh for framed renders (`framed`); carried as compact JSON in the "shot"
// reply (`capture_report_to_json` / `capture_report_from_json`).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/error.hpp"
#include "base/error/error.hpp"

namespace florn::protocol {

enum class SurfaceKind : std::uint8_t {
  TopBar,
  LeftPanel,
  Inspector,
  FloatingMenu,
  ThreadPanel,
  ModelMenu,
  ZoomMenu,
  ContextMenu,
  ColourPicker,
  FontPicker,
  Welcome,
  Onboarding,
  Settings,
};

// "top-bar", "left-panel", …
std::string_view surface_kind_word(SurfaceKind kind);

struct CapturedSurface {
  SurfaceKind kind = SurfaceKind::TopBar;
  // x, y, width, height.
  std::array<float, 4> rect{};
  bool operator==(const CapturedSurface&) const = default;
};

struct CaptureReport {
  std::string source{};
  std::vector<std::string> included{};
  std::vector<std::string> unavailable{};
  std::vector<std::string> excluded{};
  std::string warning{};
  std::vector<CapturedSurface> surfaces{};

  // The report of a framed scene or node render, built fresh on each call.
  static CaptureReport framed();
  // Sets `included` to "canvas", the top-bar, left-panel and inspector
  // surfaces in drawing order (repeats kept), then "native-overlays".
  static void finish_editor(CaptureReport& report);
  // A known source and surfaces with finite positions and finite, positive
  // sizes; kinds and texts play no part.
  static bool is_valid(const CaptureReport& report);

  bool operator==(const CaptureReport&) const = default;
};

// Compact JSON, members in declared order, floats in their shortest f32
// form ("1.0"), non-finite as null.
std::string capture_report_to_json(const CaptureReport& report);
// Reads the same form (or the array form); unknown members are refused.
[[nodiscard]] base::Result<CaptureReport, json::Error> capture_report_from_json(std::string_view text);

}  // namespace florn::protocol
