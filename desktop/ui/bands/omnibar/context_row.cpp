/*
 * Keeps a copy of the omnibar's context items, skill and theme, and turns them into a scene of
 * chips whose clear buttons yield intents. `update` and `set_geometry` only store values and set
 * `dirty`; the scene itself is made by `build`, which `layout` runs while `dirty` is set and
 * before the surface is laid out. Key and pointer events go to the same surface, so they act on
 * the controls of the last build. Geometry has to be set before `layout` for a new width to count
 * in that frame.
 */
#include "ui/bands/omnibar/context_row.hpp"

#include <algorithm>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_paint.hpp"

namespace florn::ui::omnibar {

float measure_chip_text(const std::string& text, domain::layout::Measure& measure) {
  const domain::Text payload = domain::Text::styled(chrome_span(text, "Inter", 11.0F, domain::Rgba{0, 0, 0, 1}));
  return measure.text(payload, false, 0.0F).width;
}

std::string model_word(const std::string& label, const std::string& /*provider*/) { return label; }

// Four names "a", "b", "c", "d" give "a, b +2".
std::string context_names(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names[0];
  std::string out = names[0] + ", " + names[1];
  if (names.size() > 2) out += fmt::format(" +{}", names.size() - 2);
  return out;
}

bool ContextRow::update(const std::vector<OmnibarContextItem>& next, const std::optional<std::string>& next_skill,
                        bool next_dark) {
  // The first build always happens: a fresh row is dirty.
  if (!dirty && items == next && skill == next_skill && dark == next_dark) return false;
  // The icons belong to the old items by index, so they are dropped together with them. A caller
  // that uses `update` alone gets chips without icons, since only `rebuild_nodes` fetches them.
  items = next;
  item_icons.clear();
  clear_icon.reset();
  skill = next_skill;
  dark = next_dark;
  dirty = true;
  return true;
}

void ContextRow::rebuild_nodes(const std::vector<OmnibarContextItem>& next,
                               const std::optional<std::string>& next_skill, bool next_dark,
                               const Resources& resources) {
  // While `dirty` is still set, for instance after `set_geometry`, `update` answers true even for
  // equal data, and the icons are fetched again.
  if (!update(next, next_skill, next_dark)) return;
  clear_icon = resources.icon("x");
  const std::size_t n = std::min<std::size_t>(items.size(), 4);
  for (std::size_t i = 0; i < n; ++i) item_icons.push_back(resources.icon(items[i].icon));
}

void ContextRow::build(domain::layout::Measure& measure) {
  surface.reset(dark);
  // A hidden row still builds its chips when it has items or a skill; only a hidden and empty one
  // stops here. The reset comes first so that old nodes go and the theme is applied in this case
  // too.
  if (!shown && items.empty() && !skill) {
    surface.capture_visuals();
    return;
  }
  const Rgb chip_fill = surface.palette.rgb(Token::Muted);
  const Rgb muted = surface.palette.rgb(Token::MutedForeground);
  const NodeId row = Builder::rect(surface, surface.scene.root(), "omnibar/context", std::nullopt, 0, 0, width, kHeight);
  (void)domain::set_clips_content(surface.scene, row, true);

  // Seven items give four chips and "+3".
  const std::string more = items.size() >= 5 ? fmt::format("+{}", items.size() - 4) : std::string();
  const float more_width = more.empty() ? 0.0F : measure_chip_text(more, measure);
  // The count chip is its text plus 12, and 4 more is the gap beside it.
  const float reserved = more.empty() ? 0.0F : more_width + 16.0F;
  const std::size_t n = std::min<std::size_t>(items.size(), 4);
  std::vector<float> widths;
  float sum = 0.0F;
  for (std::size_t i = 0; i < n; ++i) {
    // The cap is applied before the sum, so one very long label cannot take the room of the
    // others.
    widths.push_back(std::min(measure_chip_text(items[i].label, measure), kLabelCap));
    sum += widths.back();
  }
  const float count = static_cast<float>(n);
  // 60 is the 44 left of the first chip plus 16 at the right end; each chip needs 42 besides its
  // label, and 4 lies between chips. At width 300 with two labels of 120, 300 - 60 - 4 - 84 leaves
  // 152.
  const float available =
      std::max(width - 60.0F - reserved - 4.0F * std::max(count - 1.0F, 0.0F) - 42.0F * count, 0.0F);
  // One factor for all labels keeps their proportions: 152 / 240 makes each 120 label 76 wide, and
  // the second chip ends at 284. With no items the sum is 0, which is never greater than
  // `available`, so there is no division by zero.
  const float shrink = sum > available ? available / sum : 1.0F;

  float x = 44.0F;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string chip_role = fmt::format("omnibar/context/chip/{}", i);
    const float w = widths[i] * shrink;
    const NodeId chip = Builder::rect(surface, row, chip_role, chip_fill, x, 12, w + 42.0F, 24);
    // `item_icons` may be shorter than `items`, and an entry is empty when no icon was found. The
    // path is copied because repainting changes it and the stored one serves later builds.
    if (i < item_icons.size() && item_icons[i]) {
      domain::Path icon = *item_icons[i];
      repaint_icon(icon, muted, 2.0F);
      insert_scaled_icon(surface, chip, chip_role + "/kind", std::move(icon), 6, 6, 0.75F);
    }
    Builder::label_text(surface, chip, chip_role + "/name", items[i].label, 22, 4, w, 16, 11, false);
    const NodeId clear =
        surface.button(chip, chip_role + "/clear", "", 10, 24, true, false,
                       SurfaceAction{SurfaceAction::UseIntent{Intent::RemoveContextItem{items[i].key}}});
    move_node(surface.scene, clear, w + 42.0F - 16.0F, 0);
    // The button has an empty label, so the item's label is put into its role entry here to tell
    // the clear buttons apart.
    if (RoleEntry* entry = surface.roles.get_mut(clear)) {
      entry->name = fmt::format("Remove {} from context", items[i].label);
    }
    if (clear_icon) {
      domain::Path icon = *clear_icon;
      repaint_icon(icon, muted, 2.4F);
      insert_scaled_icon(surface, clear, chip_role + "/x", std::move(icon), 0, 7, 0.625F);
    }
    x += w + 42.0F + 4.0F;
  }
  if (!more.empty()) {
    const NodeId chip =
        Builder::rect(surface, row, "omnibar/context/more", chip_fill, x, 12, more_width + 12.0F, 24);
    Builder::label_text(surface, chip, "omnibar/context/more/name", more, 6, 4, more_width, 16, 11, true);
    x += more_width + 12.0F + 4.0F;
  }
  if (skill) {
    const NodeId chip = Builder::rect(surface, row, "omnibar/context/skill", chip_fill, x, 12, 160, 24);
    (void)domain::set_clips_content(surface.scene, chip, true);
    Builder::label_text(surface, chip, "omnibar/context/skill/name", "/" + *skill, 6, 4, 124, 16, 11, false);
    const NodeId clear = surface.button(chip, "omnibar/context/skill/clear", "\u00d7", 24, 24, true, false,
                                        SurfaceAction{SurfaceAction::UseIntent{Intent::ClearSkill{}}});
    move_node(surface.scene, clear, 136, 0);
  }
  surface.capture_visuals();
}

void ContextRow::set_geometry(float row_width, bool show) {
  // The early return keeps a host that sends the same geometry each frame from forcing a rebuild.
  if (row_width == width && show == shown) return;
  width = row_width;
  shown = show;
  dirty = true;
}

const domain::layout::Resolved& ContextRow::layout(domain::layout::Measure& measure) {
  if (dirty) build(measure);
  dirty = false;
  return surface.layout(measure);
}

std::vector<Intent> ContextRow::key(const KeyEvent& event) { return top_bar::intent_of(surface.key(event)); }

std::vector<Intent> ContextRow::pointer(const PointerEvent& event) {
  return top_bar::intent_of(surface.pointer(event));
}

}  // namespace florn::ui::omnibar
