/*
 * Builds the report that goes with a captured image, checks it, and converts it to and from JSON.
 * Writing is done by hand, member by member, while reading runs through two static records, so
 * both sides have to keep the same member names and order. The surface words tie them together:
 * the writer indexes an array by the enum, and the reader looks words up in a name table. Neither
 * direction calls `is_valid`, so a report that decodes can still have an unknown source or a
 * surface of zero width.
 */
#include "protocol/capture/capture_report.hpp"

#include <array>
#include <cmath>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/value_names.hpp"
#include "base/json/writer.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {
namespace {

// Indexed by the numeric value of `SurfaceKind`, so the order must be that of the enum:
// `ColourPicker` is 8 and takes the ninth word. A word inserted in the middle would shift the ones
// after it.
constexpr std::array<std::string_view, 13> kSurfaceWords{
    "top-bar",      "left-panel",    "inspector",   "floating-menu", "thread-panel",
    "model-menu",   "zoom-menu",     "context-menu", "colour-picker", "font-picker",
    "welcome",      "onboarding",    "settings",
};

// The reading counterpart of `kSurfaceWords`. A new kind needs an entry in both, spelled alike, or
// it would be written but not read back.
const json::Names<SurfaceKind>& surface_names() {
  static const json::Names<SurfaceKind> names{
      {"top-bar", SurfaceKind::TopBar},           {"left-panel", SurfaceKind::LeftPanel},
      {"inspector", SurfaceKind::Inspector},      {"floating-menu", SurfaceKind::FloatingMenu},
      {"thread-panel", SurfaceKind::ThreadPanel}, {"model-menu", SurfaceKind::ModelMenu},
      {"zoom-menu", SurfaceKind::ZoomMenu},       {"context-menu", SurfaceKind::ContextMenu},
      {"colour-picker", SurfaceKind::ColourPicker}, {"font-picker", SurfaceKind::FontPicker},
      {"welcome", SurfaceKind::Welcome},          {"onboarding", SurfaceKind::Onboarding},
      {"settings", SurfaceKind::Settings},
  };
  return names;
}

const json::Record<CapturedSurface>& surface_record() {
  static const json::Record<CapturedSurface> record{
      "CapturedSurface",
      {
          json::required("kind", &CapturedSurface::kind, surface_names()),
          json::required("rect", &CapturedSurface::rect),
      },
      {.deny_unknown = true}};
  return record;
}

// The order of the members counts as well as their names, because the array form is read by
// position. Each item of `surfaces` goes through `surface_record`.
const json::Record<CaptureReport>& report_record() {
  static const json::Record<CaptureReport> record{
      "CaptureReport",
      {
          json::required("source", &CaptureReport::source),
          json::required("included", &CaptureReport::included),
          json::required("unavailable", &CaptureReport::unavailable),
          json::required("excluded", &CaptureReport::excluded),
          json::required("warning", &CaptureReport::warning),
          json::required("surfaces", &CaptureReport::surfaces, json::list(surface_record())),
      },
      {.deny_unknown = true}};
  return record;
}


}  // namespace

// `kind` must be a declared enumerator, as its value is used directly as the array index.
std::string_view surface_kind_word(SurfaceKind kind) { return kSurfaceWords[static_cast<std::size_t>(kind)]; }

CaptureReport CaptureReport::framed() {
  return CaptureReport{
      .source = "scene-render",
      .included = {"scene-content"},
      .unavailable = {},
      .excluded = {"top-bar", "left-panel", "inspector", "grid", "native-overlays"},
      .warning = "This framed image deliberately excludes the editor interface; do not verify panel "
                 "contents from this image.",
      .surfaces = {},
  };
}

void CaptureReport::finish_editor(CaptureReport& report) {
  // `assign` drops whatever the list held, so a second call gives the same result as the first.
  report.included.assign({"canvas"});
  for (const auto& surface : report.surfaces) {
    switch (surface.kind) {
      case SurfaceKind::TopBar:
      case SurfaceKind::LeftPanel:
      case SurfaceKind::Inspector:
        report.included.emplace_back(surface_kind_word(surface.kind));
        break;
      // These kinds add no word to `included`; they still appear in `surfaces`. With no default
      // branch, a compiler can warn when a new kind is not placed in either group.
      case SurfaceKind::FloatingMenu:
      case SurfaceKind::ThreadPanel:
      case SurfaceKind::ModelMenu:
      case SurfaceKind::ZoomMenu:
      case SurfaceKind::ContextMenu:
      case SurfaceKind::ColourPicker:
      case SurfaceKind::FontPicker:
      case SurfaceKind::Welcome:
      case SurfaceKind::Onboarding:
      case SurfaceKind::Settings:
        break;
    }
  }
  report.included.emplace_back("native-overlays");
}

bool CaptureReport::is_valid(const CaptureReport& report) {
  // The match is exact and case-sensitive.
  if (report.source != "canvas-render" && report.source != "scene-render") return false;
  for (const auto& surface : report.surfaces) {
    const auto [x, y, width, height] = surface.rect;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    // Zero sizes fail, while a negative position passes the line above: {-5, -5, 0.5, 2} is valid
    // and {0, 0, 0, 1} is not.
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return false;
  }
  return true;
}

std::string capture_report_to_json(const CaptureReport& report) {
  json::Writer out = body_writer();
  out.begin_object();
  string_member(out, "source", report.source);
  strings_member(out, "included", report.included);
  strings_member(out, "unavailable", report.unavailable);
  strings_member(out, "excluded", report.excluded);
  string_member(out, "warning", report.warning);
  out.key("surfaces");
  out.begin_array();
  for (const auto& surface : report.surfaces) {
    out.begin_object();
    out.key("kind");
    out.string(surface_kind_word(surface.kind));
    out.key("rect");
    out.begin_array();
    for (const float v : surface.rect) float_element(out, v);
    out.end_array();
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

base::Result<CaptureReport, json::Error> capture_report_from_json(std::string_view text) {
  return json::decode_text(text, report_record());
}

}  // namespace florn::protocol
