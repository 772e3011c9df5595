#pragma once
// `ContextRow`: the thin row above the omnibar's prompt field: one chip per
// selection-context item (four at most, then "+N"), each with a clear
// button, and the chosen skill's chip. Also the omnibar's small text
// functions `model_word` and `context_names`. The host calls
// `rebuild_nodes`, then `layout`, every frame.

#include <optional>
#include <string>
#include <vector>

#include "domain/geometry/path.hpp"
#include "domain/layout/measure.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::omnibar {

struct OmnibarContextItem {
  std::string label;
  std::string icon;
  NodeId key;  // the node the item stands for

  friend bool operator==(const OmnibarContextItem&, const OmnibarContextItem&) = default;
};

// The width of `text` as one regular "Inter" 11-point span.
[[nodiscard]] float measure_chip_text(const std::string& text, domain::layout::Measure& measure);
// The model button's word: the label as given (the provider is not shown).
[[nodiscard]] std::string model_word(const std::string& label, const std::string& provider);
// The first two names joined by ", ", then " +N" for the N left out; empty
// for no names.
[[nodiscard]] std::string context_names(const std::vector<std::string>& names);

class ContextRow {
 public:
  static constexpr float kHeight = 36.0F;
  static constexpr float kLabelCap = 120.0F;

  // When `update` reports a change, fetches the "x" icon and the first four
  // items' icons.
  void rebuild_nodes(const std::vector<OmnibarContextItem>& items, const std::optional<std::string>& skill, bool dark,
                     const Resources& resources);
  // False, changing nothing, when items, skill and theme equal the stored
  // ones; else stores them, drops the icons and marks the row dirty.
  bool update(const std::vector<OmnibarContextItem>& items, const std::optional<std::string>& skill, bool dark);
  // The row's width and the host's show flag; a change marks it dirty.
  void set_geometry(float row_width, bool show);
  // Builds the scene when dirty, then lays the surface out.
  const domain::layout::Resolved& layout(domain::layout::Measure& measure);
  // The surface's shared key handling.
  std::vector<Intent> key(const KeyEvent& event);
  std::vector<Intent> pointer(const PointerEvent& event);

  WindowSurface surface;
  std::vector<OmnibarContextItem> items;
  std::vector<std::optional<domain::Path>> item_icons;
  std::optional<domain::Path> clear_icon;
  std::optional<std::string> skill;
  float width = 0.0F;
  bool shown = false;
  bool dark = false;
  bool dirty = true;

 private:
  void build(domain::layout::Measure& measure);
};

}  // namespace florn::ui::omnibar
