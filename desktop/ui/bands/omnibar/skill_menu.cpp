/*
 * Shows a window of rows onto the skill list and turns keys, wheel and clicks into intents.
 * `skills` holds the whole list and `first_visible` the top of the window; a change to either is
 * followed by `build`, which makes nodes for the visible rows alone. Rows are named by their index
 * in the whole list, and the surface's focus is matched against those names to find the current
 * row.
 */
#include "ui/bands/omnibar/skill_menu.hpp"

#include <algorithm>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "ui/band/project_menu.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::omnibar {

namespace {

std::string row_role(std::size_t i) { return fmt::format("skills/row/{}", i); }

}  // namespace

std::string SkillMenu::first_line(const std::string& description) {
  // Without a line feed `find` gives `npos` and the whole text is kept, so the sizes match and a
  // carriage return at its end stays.
  std::string line = description.substr(0, description.find('\n'));
  if (line.size() != description.size() && line.ends_with('\r')) line.pop_back();
  return line;
}

float SkillMenu::height() const {
  // Three skills give 96, twenty give 8 * 32 = 256, none give 0.
  return static_cast<float>(std::min(skills.size(), kVisibleRows)) * kRowHeight;
}

std::size_t SkillMenu::last_first_row() const {
  // Twenty skills give 12, so rows 12 to 19 form the last page. The test keeps the unsigned
  // subtraction from wrapping on short lists.
  return skills.size() > kVisibleRows ? skills.size() - kVisibleRows : 0;
}

bool SkillMenu::rebuild(const std::vector<MenuSkill>& next, bool next_dark) {
  // `dark` is empty until the first call, so that call builds even for an empty list.
  if (dark && *dark == next_dark && skills == next) return false;
  skills = next;
  dark = next_dark;
  first_visible = std::min(first_visible, last_first_row());
  build();
  return true;
}

void SkillMenu::build() {
  surface.reset(dark.value_or(false));
  const NodeId panel =
      Builder::rect(surface, surface.scene.root(), "skills", surface.palette.rgb(Token::Card), 0, 0, kWidth, height());
  (void)domain::set_clips_content(surface.scene, panel, true);
  const std::size_t end = std::min(skills.size(), first_visible + kVisibleRows);
  for (std::size_t i = first_visible; i < end; ++i) {
    const MenuSkill& skill = skills[i];
    const std::string role = row_role(i);
    // Position counts from the window's top, while the role uses the list index: with
    // `first_visible` 12, row 14 sits at y 64.
    const float y = static_cast<float>(i - first_visible) * kRowHeight;
    const NodeId row = Builder::rect(surface, panel, role, std::nullopt, 0, y, kWidth, kRowHeight);
    (void)domain::set_clips_content(surface.scene, row, true);
    RoleEntry entry = RoleEntry::named(skill.name, RoleKind::MenuRow);
    entry.disabled = !skill.readable;
    surface.roles.insert(row, std::move(entry));
    Builder::label_text(surface, row, role + "/name", skill.name, 8, 0, 144, 16, 13, false);
    Builder::label_text(surface, row, role + "/description", first_line(skill.description), 8, 16, 144, 16, 11, true);
    if (!skill.readable) {
      (void)domain::set_opacity(surface.scene, row, 0.5F);
      // Skipping the control is what keeps an unreadable row from being focused or chosen.
      continue;
    }
    surface.controls.emplace_back(row, SurfaceAction{SurfaceAction::UseIntent{Intent::ChooseSkill{skill.id}}});
  }
  surface.capture_visuals();
  // With no focus yet, a Tab puts it on a control, so this has to follow the loop that registers
  // them. With no readable row the focus stays empty.
  if (!surface.focused) (void)surface.key(KeyEvent::named(KeyName::Tab));
}

std::optional<std::size_t> SkillMenu::focused_row() const {
  if (!surface.focused) return std::nullopt;
  for (std::size_t i = first_visible; i < std::min(skills.size(), first_visible + kVisibleRows); ++i) {
    if (*surface.focused == role_id(row_role(i))) return i;
  }
  return std::nullopt;
}

std::vector<Intent> SkillMenu::key(const KeyEvent& event) {
  if (event.key == KeyName::Escape) return {Intent::CloseMenu{}};
  if (event.key != KeyName::ArrowUp && event.key != KeyName::ArrowDown) {
    return top_bar::intent_of(surface.key(event));
  }
  std::vector<std::size_t> readable;
  for (std::size_t i = 0; i < skills.size(); ++i) {
    if (skills[i].readable) readable.push_back(i);
  }
  // Also keeps the modulo below from dividing by zero.
  if (readable.empty()) return {};
  std::size_t at = 0;  // position in `readable` of the row that counts as focused
  if (const std::optional<std::size_t> focused = focused_row()) {
    const auto found = std::find(readable.begin(), readable.end(), *focused);
    if (found != readable.end()) at = static_cast<std::size_t>(found - readable.begin());
  }
  // Adding the size before taking 1 avoids unsigned wrap: of 20 rows, Up from 0 gives 19.
  const std::size_t next = event.key == KeyName::ArrowDown ? (at + 1) % readable.size()
                                                           : (at + readable.size() - 1) % readable.size();
  const std::size_t target = readable[next];
  if (target < first_visible || target >= first_visible + kVisibleRows) {
    // The target becomes the bottom row where it can: 8 gives a top of 1, and any target below 7
    // gives 0.
    first_visible = target >= kVisibleRows - 1 ? target - (kVisibleRows - 1) : 0;
    build();
  }
  // Set after `build`, which may move the focus itself.
  surface.focused = role_id(row_role(target));
  surface.apply_visual_states();
  return {};
}

std::vector<Intent> SkillMenu::pointer(const PointerEvent& event) {
  if (event.kind == PointerEvent::Kind::Scroll) {
    // Only the sign counts, so each wheel event moves at most one row, and both ends hold.
    if (event.delta < 0.0F) {
      first_visible = std::min(first_visible + 1, last_first_row());
    } else if (first_visible > 0) {
      --first_visible;
    }
    build();
    return {};
  }
  if (event.kind == PointerEvent::Kind::Press &&
      (event.x < 0.0F || event.x >= kWidth || event.y < 0.0F || event.y >= height())) {
    return {Intent::CloseMenu{}};
  }
  return top_bar::intent_of(surface.pointer(event));
}

}  // namespace florn::ui::omnibar
