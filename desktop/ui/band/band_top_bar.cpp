// The top bar band's setters (active tool, chosen shape, window width, open
// marks) and the fitting of the project identity into the width the tool
// groups leave: texts are cut in the middle by a binary search over their
// length, measured without laying out the band.

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/widgets/text_fit.hpp"

namespace florn::ui {

namespace band_detail {

// The names set_top_bar_tool loops over. tool_button has to return one of them for a button to be
// marked active; with any other name all seven are stored as false.
constexpr std::array<std::string_view, 7> kToolButtons = {"select", "frame", "rectangle", "pen",
                                                          "text",   "image", "comment"};
constexpr float kDefaultIdentityBudget = 620.0F;
constexpr float kBreadcrumbPartWidth = 160.0F;

// The button a tool shows on: shapes on the rectangle's, scale on select's.
std::string_view tool_button(std::string_view tool) {
  if (tool == "star" || tool == "line" || tool == "ellipse" || tool == "polygon") return "rectangle";
  if (tool == "scale") return "select";
  return tool;
}

const domain::Text* text_node(const domain::Scene& scene, const NodeId& id) {
  const domain::Node* node = scene.node(id);
  return node == nullptr ? nullptr : node->data.get_if<domain::Text>();
}

}  // namespace band_detail

// ---------------------------------------------------------------------------
// Setters

void Band::set_top_bar_tool(std::string_view tool) {
  // Going from "star" to "line" gives "rectangle" both times, so no button changes.
  const std::string_view active = band_detail::tool_button(tool);
  for (const std::string_view button : band_detail::kToolButtons) {
    const NodeId key = role_id(fmt::format("top-bar/tool-{}", button));
    const bool value = button == active;
    const auto found = disclosures.find(key);
    // Entries that already hold the right value are skipped, so repeating the same tool asks for
    // no rebuild. Going from pen to text rewrites just those two entries; the first call stores
    // all seven.
    if (found != disclosures.end() && found->second == value) continue;
    disclosures.insert_or_assign(key, value);
    needs_rebuild = true;
  }
}

// Stores a number under a role in scroll_offsets and requests a rebuild only if it differs from
// the stored one. Returns whether it changed.
bool Band::record_top_bar_number(std::string_view role, float value) {
  const NodeId key = role_id(role);
  const auto found = scroll_offsets.find(key);
  // A stored NaN never equals, so it is replaced.
  if (found != scroll_offsets.end() && found->second == value) return false;
  scroll_offsets.insert_or_assign(key, value);
  needs_rebuild = true;
  return true;
}

// Shapes 0 to 3 are stored as they are and everything above shares the value 4, so going from 5 to
// 9 triggers no rebuild.
void Band::set_top_bar_shape(std::uint8_t shape) {
  (void)record_top_bar_number("top-bar/chosen-shape", shape <= 3 ? static_cast<float>(shape) : 4.0F);
}

void Band::set_top_bar_width(float width) {
  // NaN becomes 0 as well: a width is never unknown once set.
  (void)record_top_bar_number("top-bar/viewport-width", width > 0.0F ? width : 0.0F);
}

// Changes the existing role entry in place, without a rebuild, and does nothing if there is none.
// The name is used as given, not mapped through tool_button.
void Band::set_tool_flyout_open(std::string_view tool, bool open) {
  if (RoleEntry* entry = roles.get_mut(role_id(fmt::format("top-bar/tool-{}/chevron", tool)))) entry->open = tri(open);
}

void Band::set_project_menu_open(bool open) {
  const NodeId button = role_id("top-bar/breadcrumb");
  if (open) {
    // The owner is recorded even when the button has no role entry to mark open.
    menu_owner = button;
  } else {
    menu_owner.reset();
  }
  if (RoleEntry* entry = roles.get_mut(button)) entry->open = tri(open);
}

// ---------------------------------------------------------------------------
// Identity fit

void Band::fit_text(const NodeId& id, const std::string& text, domain::layout::Measure& measure, float width) {
  const domain::Text* block = band_detail::text_node(scene, id);
  if (block == nullptr) return;
  const domain::Text style = *block;
  std::string shown = text;
  // Written as a negation so that a NaN measurement or width also takes the cutting path, where
  // every comparison fails and the text ends up empty.
  if (!(measure_text_as(style, text, measure) <= width)) {
    const std::vector<std::string_view> chars = collect_chars(text);
    const auto fits = [&](std::size_t k) { return measure_text_as(style, ellipsized(chars, k), measure) <= width; };
    std::size_t lo = 0;
    std::size_t hi = chars.size();
    while (lo < hi) {
      // Rounds up so the loop ends: with lo 0 and hi 1, rounding down would test 0 forever. If 6
      // of 10 characters fit, mid runs 5, 8, 6, 7 and lo stops at 6. This relies on width not
      // shrinking as more characters are kept.
      const std::size_t mid = (lo + hi + 1) / 2;
      if (fits(mid)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    // The search can end at 0 without having tested it, so the ellipsis is measured alone; if even
    // that is too wide, nothing is shown.
    shown = measure_text_as(style, "\u2026", measure) <= width ? ellipsized(chars, lo) : std::string();
  }
  (void)domain::set_text(scene, id, std::move(shown));
  // The tooltip keeps the uncut text, also when it fits.
  if (RoleEntry* entry = roles.get_mut(id)) entry->tooltip = text;
  needs_layout = true;
}

void Band::fit_top_bar_identity(domain::layout::Measure& measure) {
  const auto width = scroll_offsets.find(role_id("top-bar/viewport-width"));
  // A width of 1440 gives 720 - 220 = 500; at 440 or less the budget is 0.
  float budget =
      width != scroll_offsets.end() ? width->second * 0.5F - 132.0F - 88.0F : band_detail::kDefaultIdentityBudget;
  budget = std::max(budget, 0.0F);
  const NodeId fit_key = role_id("top-bar/identity-fit-width");
  if (const auto last = scroll_offsets.find(fit_key); last != scroll_offsets.end() && last->second == budget) return;
  // Stored directly rather than through record_top_bar_number, so fitting does not itself request
  // a rebuild.
  scroll_offsets.insert_or_assign(fit_key, budget);
  if (!model) return;
  const top_bar::Model& bar = model->top_bar;
  const std::string name = bar.project_name.empty() ? "Untitled" : bar.project_name;
  float remaining = budget;
  if (bar.parent_name) {
    const std::array<std::pair<std::string_view, const std::string*>, 2> parts = {
        {{"breadcrumb-parent", &*bar.parent_name}, {"breadcrumb-component", &bar.component_name}}};
    for (const auto& [part, part_name] : parts) {
      const NodeId value = role_id(fmt::format("top-bar/{}/value", part));
      const domain::Text* block = band_detail::text_node(scene, value);
      if (block == nullptr) continue;
      // Measured before fit_text replaces the content. A text 210 wide is capped at 160, one of 90
      // keeps 90.
      const float w = std::min(measure_text_as(*block, block->content(), measure), band_detail::kBreadcrumbPartWidth);
      fit_text(value, " / " + *part_name, measure, w);
      (void)domain::set_size(scene, value, base::Vec2{w, 16.0F});
      (void)domain::set_size(scene, role_id(fmt::format("top-bar/{}", part)), base::Vec2{w, 32.0F});
      // From a budget of 500, parts of 160 and 90 leave 250 for the project name.
      remaining = std::max(remaining - w, 0.0F);
    }
    if (const domain::Text* block = band_detail::text_node(scene, role_id("top-bar/breadcrumb/value"))) {
      const float shown = measure_text_as(*block, block->content(), measure);
      // Narrows the box to its text when that is shorter than the space left. A NaN part width
      // makes remaining NaN, since std::max passes it through, and the measured width then
      // replaces it.
      remaining = std::isnan(remaining) ? shown : std::min(remaining, shown);
    }
    (void)domain::set_size(scene, role_id("top-bar/breadcrumb"), base::Vec2{remaining, 32.0F});
  }
  // Comes last because the name gets only what the other parts leave; without a parent name it
  // gets the whole budget.
  fit_text(role_id("top-bar/breadcrumb/value"), name, measure, remaining);
}

}  // namespace florn::ui
