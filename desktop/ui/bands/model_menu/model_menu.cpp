/*
 * Runs a popup in which the user searches models, picks one with an effort level, and sets how
 * many agents run in parallel. Input enters through key and pointer, which change local view state
 * or return Intents; the chosen model, effort and agent count themselves change when a new
 * ModelMenuModel reaches rebuild. State changes that affect the layout set dirty_, and rebuild
 * then redraws the main surface and the separate effort surface from stored_. placement has to run
 * with the current window and anchor, since height and the side on which the effort submenu opens
 * depend on what it stores. built_rows_ links drawing to input: build_menu records where rows
 * landed, and hit testing, row painting and submenu placement read it.
 */
#include "ui/bands/model_menu/model_menu.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "ui/bands/window_parts.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_paint.hpp"

namespace florn::ui::model_menu {

using window_parts::use;

namespace {

// Local activation codes of the menu's controls.
enum class Code : std::uint32_t { Search = 0, Model = 1, Agent = 2, Level = 3 };

// Packs a control's code with a payload that activate unpacks again: a row index for Model, an
// agent slot for Agent, an index into the row's levels for Level.
SurfaceAction local(Code code, std::uint64_t data = 0) {
  return SurfaceAction{SurfaceAction::Local{static_cast<std::uint32_t>(code), data}};
}

// The number is the row's index in the model, not its place in the filtered list, so paint_rows
// can find a node again from built_rows_ alone.
std::string row_role(std::size_t row) { return fmt::format("model-menu/model/{}", row); }
std::string level_role(std::size_t level) { return fmt::format("model-menu/effort/{}", level); }

constexpr float kParallelX = 16.0F;
constexpr float kParallelWidth = 228.0F;
constexpr float kParallelHeight = 16.0F;
// Horizontal pointer travel that changes the parallel count by one.
constexpr float kDragStep = 16.0F;

// The tops of the matching rows in the list's content, headers counted as
// the list height counts them.
std::vector<std::pair<std::size_t, float>> content_tops(const std::vector<std::size_t>& found,
                                                        const std::vector<ModelMenuRow>& rows) {
  // These steps must match the layout loop in build_menu, or keyboard scrolling would aim at the
  // wrong offsets. The first header adds 28, later ones 5 + 28 for the divider and header. With
  // two groups of one row each, the tops are 28 and 61 + kRowHeight.
  std::vector<std::pair<std::size_t, float>> tops;
  float y = 0.0F;
  const std::string* group = nullptr;
  for (const std::size_t row : found) {
    if (group == nullptr || *group != rows[row].group) {
      if (group != nullptr) y += 5.0F;
      y += 28.0F;
    }
    group = &rows[row].group;
    tops.emplace_back(row, y);
    y += ModelMenu::kRowHeight;
  }
  return tops;
}

// With middle false the block's vertical alignment is left as it was.
void align_text(domain::Scene& scene, const NodeId& id, domain::TextAlign align, bool middle) {
  edit_text_block(scene, id, [align, middle](domain::TextBlock& block) {
    block.align = align;
    if (middle) block.vertical_align = domain::TextVerticalAlign::Middle;
  });
}

// An empty fill writes an empty paint list, which removes an earlier highlight instead of leaving
// it in place.
void set_fill(WindowSurface& surface, const NodeId& id, std::optional<Rgb> fill) {
  std::vector<domain::Paint> paints;
  if (fill) paints.push_back(solid_paint(fill->rgba()));
  (void)domain::set_fill(surface.scene, id, std::move(paints));
}

}  // namespace

// ------------------------------------------------------------- queries

std::uint32_t ModelMenu::shown_count() const {
  if (!stored_) return 1;
  // Counts outside 1 to 4 are pulled into range, so a stored 0 is shown as 1 and the subtraction
  // in footer_height cannot wrap below zero.
  return std::clamp<std::uint32_t>(stored_->parallel_count, 1, 4);
}

float ModelMenu::footer_height() const {
  // The first agent has no row of its own in the footer. Three agents therefore add two row
  // heights.
  return kFooterHeight + kRowHeight * static_cast<float>(shown_count() - 1);
}

float ModelMenu::height() const {
  if (!stored_) return kEmptyHeight;
  const float sum = list_height(search_, *stored_) + kListTop + footer_height();
  // std::min would pass a NaN in its first argument straight through, because comparisons with NaN
  // are false.
  if (std::isnan(sum)) return max_height_;
  return std::min(sum, max_height_);
}

float ModelMenu::submenu_height() const {
  // Zero height makes the submenu's hit area empty when no effort row is open or its index no
  // longer fits the model.
  if (!effort_row_ || !stored_ || *effort_row_ >= stored_->rows.size()) return 0.0F;
  // One extra row height covers the title and the space around the levels: three levels give four
  // row heights.
  return static_cast<float>(stored_->rows[*effort_row_].levels.size()) * kRowHeight + kRowHeight;
}

bool ModelMenu::row_available(std::size_t row) const {
  return stored_ && row < stored_->rows.size() && stored_->rows[row].available;
}

// Needs a stored model and a row within range; neither is checked here. The selected row takes the
// model's effort, others the one remembered under their label, with High as the default. A level
// the row does not offer is replaced by its last listed one, so a row without High and with
// nothing remembered gets levels.back().
Effort ModelMenu::row_effort(std::size_t row) const {
  const ModelMenuRow& r = stored_->rows[row];
  Effort level = Effort::High;
  if (r.selected) {
    level = stored_->effort;
  } else if (const auto found = remembered_.find(r.label); found != remembered_.end()) {
    level = found->second;
  }
  if (std::ranges::find(r.levels, level) != r.levels.end()) return level;
  return r.levels.empty() ? Effort::High : r.levels.back();
}

std::optional<std::size_t> ModelMenu::current_row() const {
  if (!stored_) return std::nullopt;
  if (agent_slot_) {
    // Slots count from 1 because the first agent uses the main selection, so slot 1 reads
    // agent_models[0]. An agent without a choice of its own falls through to the selected row.
    const std::optional<std::size_t>& chosen = stored_->agent_models[*agent_slot_ - 1U];
    if (chosen) return chosen;
  }
  for (std::size_t i = 0; i < stored_->rows.size(); ++i) {
    if (stored_->rows[i].selected) return i;
  }
  return std::nullopt;
}

// Works on the rows as last drawn, in menu coordinates. The list's top and the footer are tested
// first because a partly scrolled row has a recorded top or bottom outside the viewport, where it
// must not react.
std::optional<std::size_t> ModelMenu::row_at(float x, float y) const {
  if (x < 4.0F || x >= 4.0F + 280.0F || y < kListTop || y >= footer_top()) return std::nullopt;
  for (const auto& [row, top] : built_rows_) {
    if (y >= top && y < top + kRowHeight) return row;
  }
  return std::nullopt;
}

std::optional<MenuPoint> ModelMenu::submenu_offset() const {
  if (!effort_row_) return std::nullopt;
  const auto built = built_rows_.find(*effort_row_);
  // An effort row that is scrolled out of view was not recorded, so the submenu has no position
  // and takes no pointer input.
  if (built == built_rows_.end()) return std::nullopt;
  // The submenu flips to the left side when its right edge would come closer than 16 to the
  // window's right edge.
  const bool left = position_.x + kWidth + kEffortWidth > window_.x - 16.0F;
  return MenuPoint{left ? -kEffortWidth : kWidth, built->second};
}

MenuPoint ModelMenu::placement(float width, float height_limit, MenuPoint anchor) {
  // The 24 is the 8 point gap above the anchor plus the 16 point window margin. With anchor.y =
  // 300 and a tall window the limit is 276, and a menu of that height starts at 300 - 8 - 276 =
  // 16.
  const float limit = std::min({480.0F, std::max(height_limit - 96.0F, 0.0F), std::max(anchor.y - 24.0F, 0.0F)});
  // A new limit changes the drawn panel height and the list viewport, so the surface has to be
  // rebuilt even when the model is the same.
  if (limit != max_height_) {
    max_height_ = limit;
    dirty_ = true;
  }
  window_ = {width, height_limit};
  // The inner max keeps the upper bound from falling below 16 in a narrow window; std::clamp is
  // undefined when its bounds are reversed.
  const float x = std::clamp(anchor.x - kWidth, 16.0F, std::max(width - 304.0F, 16.0F));
  // height() reads max_height_, so the new limit must be stored before this line.
  const float y = std::max(anchor.y - 8.0F - height(), 16.0F);
  position_ = {x, y};
  return position_;
}

// ------------------------------------------------------------- rebuild

void ModelMenu::reset_view() {
  // The stored model and the remembered efforts are kept, so a row still offers its last effort
  // after the view is reset.
  agent_slot_.reset();
  count_drag_.reset();
  search_.clear();
  keyboard_row_.reset();
  effort_row_.reset();
  hover_row_.reset();
  effort_highlight_.reset();
  scroll_ = 0.0F;
  dirty_ = true;
}

// Returns false without touching the surfaces when model, theme and view state are unchanged.
// Otherwise it first drops view state that the new model invalidates, then stores the model, and
// draws last, because the build functions read stored_ and not the argument.
bool ModelMenu::rebuild(const ModelMenuModel& model, bool dark, const Resources& resources) {
  if (stored_ && *stored_ == model && dark == dark_ && !dirty_) return false;
  if (dark != dark_) icons_.clear();
  const std::uint32_t agents = std::clamp<std::uint32_t>(model.parallel_count, 1, 4);
  // Valid slots run from 1 to agents - 1. When the count falls from 3 to 2, slot 2 is dropped and
  // choices go to the main model again.
  if (agent_slot_ && *agent_slot_ >= agents) agent_slot_.reset();
  if (stored_) {
    const auto same_rows = [&] {
      if (stored_->rows.size() != model.rows.size()) return false;
      for (std::size_t i = 0; i < model.rows.size(); ++i) {
        if (stored_->rows[i].label != model.rows[i].label || stored_->rows[i].group != model.rows[i].group) return false;
      }
      return true;
    };
    // Row indices are positions, so they would point at a different model once labels or groups
    // shift. A change in availability or effort alone leaves them in place.
    if (!same_rows()) {
      keyboard_row_.reset();
      effort_row_.reset();
      effort_highlight_.reset();
      hover_row_.reset();
    }
  }
  const auto usable = [&](const std::optional<std::size_t>& row) {
    return row && *row < model.rows.size() && model.rows[*row].available;
  };
  // A row can go offline while its identity stays the same, which same_rows does not notice; its
  // submenu and keyboard position must still go.
  if (effort_row_ && !usable(effort_row_)) {
    effort_row_.reset();
    effort_highlight_.reset();
  }
  if (keyboard_row_ && !usable(keyboard_row_)) keyboard_row_.reset();
  for (const ModelMenuRow& row : model.rows) {
    // Recording the effort while the row is selected lets row_effort return it after the selection
    // has moved to another model.
    if (row.selected && std::ranges::find(row.levels, model.effort) != row.levels.end()) {
      remembered_[row.label] = model.effort;
    }
  }
  stored_ = model;
  dark_ = dark;
  dirty_ = false;
  // Borrowed for the duration of this call: insert_icon reads the pointer, and it is cleared again
  // before returning so that it cannot outlive the argument.
  resources_ = &resources;

  const std::vector<std::size_t> found = matching_rows(search_, stored_->rows);
  const float viewport = std::max(footer_top() - kListTop, 0.0F);
  // Wheel input adds to scroll_ without limits and relies on this clamp. Content of 300 in a
  // viewport of 200 allows 0 to 100; a filtered list shorter than the viewport goes back to 0.
  scroll_ = std::clamp(scroll_, 0.0F, std::max(list_height(search_, *stored_) - viewport, 0.0F));
  build_menu(found);
  build_effort();
  // Needs the nodes and built_rows_ that build_menu has just made.
  paint_rows();
  resources_ = nullptr;
  return true;
}

void ModelMenu::insert_icon(const NodeId& parent, const std::string& role, const std::string& name, float x, float y,
                            float width, float height_box, bool primary) {
  if (resources_ == nullptr) return;
  std::optional<domain::Path> icon = icons_.get(name, *resources_);
  if (!icon) return;
  // These two are scaled by their actual bounds to fit the given box. The others are scaled as
  // drawings on a 16 unit grid, by width alone, and ignore height_box.
  const bool fitted = name == "plus" || name == "chevron-right";
  const bool thin = fitted || name == "search";
  float scale = width / 16.0F;
  float dx = x;
  float dy = y;
  if (const std::optional<domain::Bounds> box = icon->local_bounds(); fitted && box) {
    // A perfectly straight path has no extent in one direction; the floor avoids a division by
    // zero.
    const float bw = std::max(box->max_x - box->min_x, 1e-3F);
    const float bh = std::max(box->max_y - box->min_y, 1e-3F);
    // The smaller factor keeps the aspect ratio. For bounds 4 by 8 starting at x = 6 and a box of
    // 5 by 10, the scale is 1.25 and dx is x - 7.5, which brings the drawing's left edge to x.
    scale = std::min(width / bw, height_box / bh);
    dx = x - box->min_x * scale;
    dy = y - box->min_y * scale;
  }
  // Dividing by the scale cancels the later scaling: at width 12 the scale is 0.75, and a stroke
  // of 2 ends up 1.5 wide.
  const float own = icon->strokes.empty() ? 1.5F / scale : icon->strokes.front().width;
  repaint_icon(*icon, surface.palette.rgb(primary ? Token::Foreground : Token::MutedForeground),
               thin ? 1.5F / scale : own);
  (void)insert_scaled_icon(surface, parent, role, std::move(*icon), dx, dy, scale);
}

void ModelMenu::build_menu(const std::vector<std::size_t>& found) {
  const ModelMenuModel& model = *stored_;
  const float menu_height = height();
  const float footer = footer_top();
  const float viewport = std::max(footer - kListTop, 0.0F);
  // A press survives the rebuild so that its release can still click.
  const std::optional<NodeId> pressed = surface.pressed;
  // The reset discards the old nodes and controls, so roles are registered afresh below under the
  // same names.
  surface.reset(dark_);
  surface.pressed = pressed;
  const Rgb card = surface.palette.rgb(Token::Card);
  built_rows_.clear();

  const NodeId panel = Builder::rect(surface, surface.scene.root(), "model-menu", card, 0, 0, kWidth, menu_height);
  const NodeId search = Builder::rect(surface, panel, "model-menu/search", std::nullopt, 0, 0, kWidth, kSearchHeight);
  surface.roles.insert(search, RoleEntry::named("Search models\u2026", RoleKind::TextField));
  surface.controls.emplace_back(search, local(Code::Search));
  (void)menu_label(surface, search, "model-menu/search/text", search_.empty() ? "Search models\u2026" : search_, 32,
                   12, 244, 20, 13, search_.empty());
  insert_icon(search, "model-menu/search/glyph", "search", 12, 14, 12, 12, false);
  menu_divider(surface, panel, "model-menu/search/divider", kSearchHeight);

  const NodeId list = surface.clip_frame(panel, "model-menu/list", kWidth, viewport);
  move_node(surface.scene, list, 0, kListTop);
  const std::optional<std::size_t> current = current_row();
  // Offset within the unscrolled content, which advances for hidden rows too; subtracting scroll_
  // gives the position inside the clipped list.
  float running = 0.0F;
  const std::string* group = nullptr;
  for (const std::size_t i : found) {
    const ModelMenuRow& row = model.rows[i];
    if (group == nullptr || *group != row.group) {
      if (group != nullptr) {
        menu_divider(surface, list, fmt::format("model-menu/divider/{}", i), running - scroll_);
        running += 5.0F;
      }
      const std::string header = fmt::format("model-menu/header/{}", row.group);
      const NodeId box = Builder::rect(surface, list, header, std::nullopt, 0, running - scroll_, kWidth, 28);
      (void)menu_label(surface, box, header + "/text", row.group, 12, 10, 264, 16, 11, true);
      running += 28.0F;
    }
    group = &row.group;
    const float top = running - scroll_;
    running += kRowHeight;
    // Rows wholly outside the viewport get no node and no entry in built_rows_, while partly
    // visible ones stay. The negated comparisons also skip a row whose top is NaN.
    if (!(top + kRowHeight > 0.0F) || !(top < viewport)) continue;
    const std::string role = row_role(i);
    const NodeId node = Builder::rect(surface, list, role, std::nullopt, 4, top, 280, kRowHeight);
    const bool is_current = current == i;
    const std::string effort = row.available ? std::string(effort_word(row_effort(i))) : "offline";
    RoleEntry entry = RoleEntry::named(row.label, RoleKind::MenuRow);
    entry.tooltip = effort;
    entry.disabled = !row.available;
    entry.selected = tri(is_current);
    // The narrower name ends at 8 + 176 = 184, near the effort word that starts at 181; rows
    // without that word use the longer width.
    surface.roles.insert(node, std::move(entry));
    (void)menu_label(surface, node, role + "/name", row.label, 8, 8, is_current || !row.available ? 176.0F : 242.0F,
                     18, 13, !row.available);
    if (is_current || !row.available) {
      const NodeId word = menu_label(surface, node, role + "/effort", effort, 181, 9, 74, 16, 12, true);
      align_text(surface.scene, word, domain::TextAlign::Right, false);
    }
    insert_icon(node, role + "/chevron", "chevron-right", 263, 11, 5, 10, false);
    // An offline row gets no control, so a click on it yields no choice. It is still recorded in
    // built_rows_, which is why users of row_at check row_available themselves.
    if (row.available) surface.controls.emplace_back(node, local(Code::Model, i));
    // Adding kListTop turns the list position into menu coordinates, the space in which pointer
    // events arrive.
    built_rows_[i] = kListTop + top;
  }
  if (found.empty()) {
    (void)menu_label(surface, list, "model-menu/empty", model.rows.empty() ? "No model connected" : "No matching model",
                     12, 13, 264, 16, 12, true);
  }

  menu_divider(surface, panel, "model-menu/footer/divider", footer);
  const std::uint32_t shown = shown_count();
  const NodeId parallel = Builder::rect(surface, panel, "model-menu/parallel", std::nullopt, kParallelX, footer + 15,
                                        kParallelWidth, kParallelHeight);
  RoleEntry parallel_entry = RoleEntry::named("Run in parallel", RoleKind::Button);
  parallel_entry.tooltip = fmt::format("{}", shown);
  surface.roles.insert(parallel, std::move(parallel_entry));
  // Activating the button repeats the shown count; changing it goes through the drag in pointer or
  // the arrow keys in key.
  surface.controls.emplace_back(parallel, use(Intent::SetParallelCount{static_cast<std::uint8_t>(shown)}));
  (void)menu_label(surface, parallel, "model-menu/parallel/label", "Run in parallel", 0, 0, 198, 16, 12, false);
  (void)menu_label(surface, parallel, "model-menu/parallel/count", fmt::format("{}", shown), 198, 0, 14, 16, 12, false);

  const NodeId mode =
      Builder::rect(surface, panel, "model-menu/mode", surface.palette.rgb(Token::Accent), 6, footer + 43, 248, 28);
  surface.roles.insert(mode, RoleEntry::named("Parallel mode", RoleKind::TabList));
  for (std::uint8_t i = 0; i < 2; ++i) {
    // The segment index doubles as the numeric value of the mode, both here and in the intent
    // below.
    const bool active = static_cast<std::uint8_t>(model.parallel_mode) == i;
    const std::string text = i == 0 ? "Split work" : "Side by side";
    const std::string role = fmt::format("model-menu/mode/{}", i);
    const NodeId segment = Builder::rect(surface, mode, role, active ? std::optional<Rgb>(card) : std::nullopt,
                                         2.0F + 123.0F * i, 2, 121, 24);
    RoleEntry entry = RoleEntry::named(text, RoleKind::TabButton);
    entry.selected = tri(active);
    surface.roles.insert(segment, std::move(entry));
    surface.controls.emplace_back(segment, use(Intent::SetParallelMode{i}));
    const NodeId label = menu_label(surface, segment, role + "/label", text, 0, 0, 121, 24, 12, !active);
    align_text(surface.scene, label, domain::TextAlign::Center, true);
  }

  // Starts at 1 because the first agent follows the main selection. With three agents this draws
  // "Agent 2" and "Agent 3", taken from agent_models[0] and [1].
  for (std::uint32_t s = 1; s < shown; ++s) {
    std::string name = "No model connected";
    const std::optional<std::size_t>& chosen = model.agent_models[s - 1];
    if (chosen && *chosen < model.rows.size()) {
      // The agent's own choice comes first, then the selected row, and the placeholder stays when
      // neither exists.
      name = model.rows[*chosen].label;
    } else if (const auto first = std::ranges::find_if(model.rows, &ModelMenuRow::selected); first != model.rows.end()) {
      name = first->label;
    }
    const std::string text = fmt::format("Agent {}   {}", s + 1, name);
    const std::string role = fmt::format("model-menu/agent/{}", s);
    const NodeId agent = Builder::rect(surface, panel, role, std::nullopt, 6,
                                       footer + 75 + kRowHeight * static_cast<float>(s - 1), 248, 28);
    surface.roles.insert(agent, RoleEntry::named(text, RoleKind::Popup));
    surface.controls.emplace_back(agent, local(Code::Agent, s));
    (void)menu_label(surface, agent, role + "/label", text, 8, 6, 214, 16, 12, false);
    insert_icon(agent, role + "/chevron", "chevron-down", 232, 12.5F, 6, 3, false);
  }

  // Placed from the bottom of the panel, so it keeps its distance to the edge however many agent
  // rows are shown above.
  const NodeId add = Builder::rect(surface, panel, "model-menu/add", std::nullopt, 4, menu_height - 36, 280, 36);
  surface.roles.insert(add, RoleEntry::named("Add providers", RoleKind::Button));
  surface.controls.emplace_back(add, use(Intent::AddProviders{}));
  insert_icon(add, "model-menu/add/glyph", "plus", 8, 13, 10, 10, true);
  (void)menu_label(surface, add, "model-menu/add/text", "Add providers", 26, 10, 242, 18, 13, false);

  if (!keyboard_row_) surface.focused = search;
  surface.capture_visuals();
}

// Uses its own surface because the submenu lies beside the panel and has its own coordinates. With
// no usable row the function returns after the reset, which leaves that surface empty.
void ModelMenu::build_effort() {
  const std::optional<NodeId> pressed = effort_surface.pressed;
  effort_surface.reset(dark_);
  effort_surface.pressed = pressed;
  if (!effort_row_ || !row_available(*effort_row_)) return;
  const ModelMenuRow& row = stored_->rows[*effort_row_];
  const Effort chosen = row_effort(*effort_row_);
  const NodeId menu = Builder::rect(effort_surface, effort_surface.scene.root(), "model-menu/effort-menu",
                                    effort_surface.palette.rgb(Token::Card), 0, 0, kEffortWidth, submenu_height());
  (void)menu_label(effort_surface, menu, "model-menu/effort-title", "EFFORT", 12, 10, 136, 16, 11, true);
  for (std::size_t i = 0; i < row.levels.size(); ++i) {
    const bool is_chosen = row.levels[i] == chosen;
    const std::string role = level_role(i);
    const NodeId level = Builder::rect(
        effort_surface, menu, role,
        is_chosen ? std::optional<Rgb>(effort_surface.palette.rgb(Token::Accent)) : std::nullopt, 4,
        28.0F + kRowHeight * static_cast<float>(i), 152, kRowHeight);
    RoleEntry entry = RoleEntry::named(std::string(effort_word(row.levels[i])), RoleKind::MenuRow);
    entry.selected = tri(is_chosen);
    effort_surface.roles.insert(level, std::move(entry));
    // The payload indexes the row's levels, not the Effort values, and activate looks it up again.
    effort_surface.controls.emplace_back(level, local(Code::Level, i));
    (void)menu_label(effort_surface, level, role + "/text", std::string(effort_word(row.levels[i])), 8, 8, 136, 18, 13,
                     false);
  }
  effort_surface.capture_visuals();
  // The highlight is painted after capture_visuals, so whatever that call records does not contain
  // it; paint_rows follows the same order for the main list.
  if (effort_highlight_ && *effort_highlight_ < row.levels.size()) {
    set_fill(effort_surface, role_id(level_role(*effort_highlight_)), effort_surface.palette.rgb(Token::Accent));
  }
}

// Recolours existing nodes without a rebuild. The current row is filled even when offline, whereas
// hover and keyboard position light a row only if it is available.
void ModelMenu::paint_rows() {
  const std::optional<std::size_t> current = current_row();
  const Rgb accent = surface.palette.rgb(Token::Accent);
  for (const auto& [row, top] : built_rows_) {
    const bool lit = row_available(row) && (hover_row_ == row || keyboard_row_ == row);
    const bool filled = current == row || lit;
    set_fill(surface, role_id(row_role(row)), filled ? std::optional<Rgb>(accent) : std::nullopt);
  }
}

// -------------------------------------------------------------- choice

std::vector<Intent> ModelMenu::choose(std::size_t row, std::optional<Effort> level) {
  if (!row_available(row)) return {};
  const Effort chosen = level.value_or(row_effort(row));
  remembered_[stored_->rows[row].label] = chosen;
  close_effort();
  std::vector<Intent> out;
  // The effort intent comes before the model intent. The selection shown in the menu does not
  // change here; it follows when the updated model reaches rebuild.
  out.emplace_back(Intent::SetEffort{static_cast<std::uint8_t>(chosen)});
  if (agent_slot_) {
    out.emplace_back(Intent::ChooseAgentModel{*agent_slot_, row});
  } else {
    out.emplace_back(Intent::ChooseModel{row});
  }
  return out;
}

void ModelMenu::open_effort(std::size_t row) {
  // Pointer moves along the same row call this repeatedly. Returning early keeps the highlighted
  // level and avoids a rebuild per move.
  if (effort_row_ == row) return;
  effort_row_ = row;
  effort_highlight_.reset();
  dirty_ = true;
}

// Marks the menu dirty even if no submenu was open; the wheel handler depends on this to get its
// new offset drawn.
void ModelMenu::close_effort() {
  effort_row_.reset();
  effort_highlight_.reset();
  dirty_ = true;
}

std::vector<Intent> ModelMenu::activate(const std::optional<SurfaceAction>& action) {
  if (!action) return {};
  if (const auto* code = std::get_if<SurfaceAction::Local>(&action->kind)) {
    switch (static_cast<Code>(code->code)) {
      case Code::Search: return {};
      case Code::Model: return choose(static_cast<std::size_t>(code->data), std::nullopt);
      case Code::Agent:
        // From here on choose returns ChooseAgentModel for this slot, and current_row marks that
        // agent's model.
        agent_slot_ = static_cast<std::uint8_t>(code->data);
        dirty_ = true;
        return {};
      case Code::Level: {
        if (!effort_row_) return {};
        const std::vector<Effort>& levels = stored_->rows[*effort_row_].levels;
        const auto at = static_cast<std::size_t>(code->data);
        // A level index that no longer fits falls back to the row's current effort instead of
        // reading past the end.
        return choose(*effort_row_, at < levels.size() ? std::optional<Effort>(levels[at]) : std::nullopt);
      }
    }
    return {};
  }
  // The action is const, so the intent it carries is cloned rather than moved out.
  if (const auto* intent = std::get_if<SurfaceAction::UseIntent>(&action->kind)) return {intent->intent.clone()};
  return {};
}

// ---------------------------------------------------------------- keys

std::vector<Intent> ModelMenu::effort_key(const KeyEvent& event, bool& handled) {
  handled = false;
  if (!effort_row_ || !row_available(*effort_row_)) return {};
  const std::vector<Effort>& levels = stored_->rows[*effort_row_].levels;
  // Movement starts at the highlighted level, or at the row's current effort when nothing is
  // highlighted yet.
  std::size_t at = 0;
  if (effort_highlight_) {
    at = *effort_highlight_;
  } else if (const auto found = std::ranges::find(levels, row_effort(*effort_row_)); found != levels.end()) {
    at = static_cast<std::size_t>(found - levels.begin());
  }
  if (event.key == KeyName::Enter) {
    handled = true;
    return choose(*effort_row_, at < levels.size() ? std::optional<Effort>(levels[at]) : std::nullopt);
  }
  if (event.key == KeyName::ArrowLeft) {
    handled = true;
    close_effort();
    return {};
  }
  if (event.key == KeyName::ArrowUp || event.key == KeyName::ArrowDown) {
    handled = true;
    if (levels.empty()) return {};
    // Wraps at both ends. Adding the size before subtracting keeps the unsigned value from
    // wrapping: with three levels, Up from 0 gives (0 + 3 - 1) % 3 = 2.
    effort_highlight_ = event.key == KeyName::ArrowDown ? (at + 1) % levels.size()
                                                       : (at + levels.size() - 1) % levels.size();
    dirty_ = true;
  }
  return {};
}

std::vector<Intent> ModelMenu::move_keyboard_row(bool down) {
  if (!stored_) return {};
  const std::vector<std::size_t> found = matching_rows(search_, stored_->rows);
  const auto tops = content_tops(found, stored_->rows);
  std::vector<std::pair<std::size_t, float>> usable;
  // Offline rows are removed after the tops are computed, because they still take up height in the
  // list although the keyboard skips them.
  for (const auto& entry : tops) {
    if (stored_->rows[entry.first].available) usable.push_back(entry);
  }
  if (usable.empty()) return {};
  const auto at = std::ranges::find_if(usable, [&](const auto& e) { return keyboard_row_ == e.first; });
  std::size_t next = 0;
  if (at == usable.end()) {
    // Without a current position, Down enters at the first usable row and Up at the last.
    next = down ? 0 : usable.size() - 1;
  } else {
    const auto i = static_cast<std::size_t>(at - usable.begin());
    next = down ? (i + 1) % usable.size() : (i + usable.size() - 1) % usable.size();
  }
  keyboard_row_ = usable[next].first;
  close_effort();
  const float y = usable[next].second;
  // At least one row height, so that the scroll sums below stay meaningful when the menu is
  // squeezed very low.
  const float visible = std::max(height() - footer_height() - kListTop, kRowHeight);
  if (y < scroll_) {
    scroll_ = y;
  } else if (y + kRowHeight > scroll_ + visible) {
    // Scrolls just far enough to bring the row's bottom edge to the bottom of the viewport; a row
    // already in view leaves the offset alone.
    scroll_ = y + kRowHeight - visible;
  }
  dirty_ = true;
  return {};
}

std::vector<Intent> ModelMenu::key(const KeyEvent& event) {
  const bool on_parallel = surface.focused == role_id("model-menu/parallel");
  // Comes before effort_key, which would otherwise take Left to close an open submenu. The count
  // stops at 1 and 4 instead of wrapping.
  if (on_parallel && (event.key == KeyName::ArrowLeft || event.key == KeyName::ArrowRight)) {
    const std::uint32_t shown = shown_count();
    const std::uint32_t next = event.key == KeyName::ArrowLeft ? std::max<std::uint32_t>(shown - 1, 1)
                                                               : std::min<std::uint32_t>(shown + 1, 4);
    return {Intent::SetParallelCount{static_cast<std::uint8_t>(next)}};
  }
  bool handled = false;
  std::vector<Intent> out = effort_key(event, handled);
  if (handled) return out;
  // Covers the remaining branches in one place; effort_key marks the menu dirty itself where it
  // needs to.
  dirty_ = true;
  if (event.key == KeyName::Escape) {
    // Escape undoes the innermost thing first. A running drag gets its starting count back before
    // it is cancelled and the menu closed; otherwise a search text is cleared, and an empty search
    // closes the menu.
    if (count_drag_) {
      const std::uint32_t count = std::exchange(count_drag_, std::nullopt)->count;
      return {Intent::SetParallelCount{static_cast<std::uint8_t>(count)}, Intent::CancelDrag{}, Intent::CloseMenu{}};
    }
    if (search_.empty()) return {Intent::CloseMenu{}};
    search_.clear();
    keyboard_row_.reset();
    close_effort();
    scroll_ = 0.0F;
    return {};
  }
  if (event.key == KeyName::Enter && keyboard_row_) return choose(*keyboard_row_, std::nullopt);
  if (event.key == KeyName::ArrowRight && keyboard_row_) {
    open_effort(*keyboard_row_);
    // open_effort returns early if the row is already open, so the highlight needs its own reset
    // here.
    effort_highlight_.reset();
    return {};
  }
  if (event.key == KeyName::ArrowUp || event.key == KeyName::ArrowDown) {
    return move_keyboard_row(event.key == KeyName::ArrowDown);
  }
  if (event.key == KeyName::Backspace || event.key == KeyName::Typed) {
    if (event.key == KeyName::Typed) {
      search_ += event.text;
    } else if (!search_.empty()) {
      // A whole UTF-8 character goes.
      std::size_t at = search_.size() - 1;
      while (at > 0 && (static_cast<unsigned char>(search_[at]) & 0xC0U) == 0x80U) --at;
      // For a trailing two-byte character C3 A9 the loop steps back over the continuation byte A9
      // and stops at C3, so both bytes are cut.
      search_.resize(at);
    }
    // The filter has changed, so the old keyboard row may no longer be listed and the old offset
    // no longer fits.
    keyboard_row_.reset();
    close_effort();
    scroll_ = 0.0F;
    return {};
  }
  // Other keys, and Enter with no keyboard row, go to the surface's own handling.
  return activate(surface.key(event));
}

// ------------------------------------------------------------- pointer

std::vector<Intent> ModelMenu::pointer(const PointerEvent& event) {
  using Kind = PointerEvent::Kind;
  // Scroll and Cancel are kept out of the submenu routing and go on to the branches below.
  const bool positioned = event.kind == Kind::Move || event.kind == Kind::Press || event.kind == Kind::Release;
  // The submenu is tested first because it lies outside the panel, where a press would otherwise
  // close the menu.
  if (const std::optional<MenuPoint> offset = submenu_offset(); offset && positioned) {
    const float sx = event.x - offset->x;
    const float sy = event.y - offset->y;
    if (sx >= 0.0F && sx < kEffortWidth && sy >= 0.0F && sy < submenu_height()) {
      PointerEvent local_event = event;
      local_event.x = sx;
      local_event.y = sy;
      std::vector<Intent> out = activate(effort_surface.pointer(local_event));
      if (event.kind != Kind::Move) dirty_ = true;
      return out;
    }
  }
  const float footer = footer_top();
  if (event.kind == Kind::Press && event.x >= kParallelX && event.x < kParallelX + kParallelWidth &&
      event.y >= footer + 15.0F && event.y < footer + 15.0F + kParallelHeight) {
    // Keeps the starting position and count, from which later moves are calculated and to which a
    // cancel returns.
    count_drag_ = CountDrag{event.x, shown_count()};
    (void)surface.pointer(event);
    dirty_ = true;
    return {Intent::BeginDrag{}};
  }
  // A press outside closes the menu; this comes after the submenu test for that reason.
  if (event.kind == Kind::Press && (event.x < 0.0F || event.x >= kWidth || event.y < 0.0F || event.y >= height())) {
    return {Intent::CloseMenu{}};
  }
  // The last move has already sent the count, so the surface's result is dropped to keep a click
  // on the button from sending another.
  if (event.kind == Kind::Release && count_drag_) {
    count_drag_.reset();
    (void)surface.pointer(event);
    dirty_ = true;
    return {Intent::EndDrag{}};
  }
  if (event.kind == Kind::Scroll) {
    const float bottom = stored_ ? footer : 81.0F;
    if (event.y >= kListTop && event.y < bottom) {
      // The toolkit's positive delta moves towards later rows.
      scroll_ += event.delta;
      // Closes a submenu whose row is moving away, and sets dirty_ so that rebuild clamps and
      // applies the offset.
      close_effort();
    }
    return {};
  }
  if (event.kind == Kind::Cancel && count_drag_) {
    const std::uint32_t count = std::exchange(count_drag_, std::nullopt)->count;
    dirty_ = true;
    return {Intent::SetParallelCount{static_cast<std::uint8_t>(count)}, Intent::CancelDrag{}};
  }
  if (event.kind == Kind::Move && count_drag_) {
    // Truncation towards zero gives equal slack on both sides: travel of up to 15 points changes
    // nothing. Starting from 2, a move of +40 gives two steps and 4, and -20 gives one step back
    // and 1. Counting from the press position lets the user return to the old value.
    const auto steps = static_cast<std::int64_t>(std::trunc((event.x - count_drag_->x) / kDragStep));
    const std::int64_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(count_drag_->count) + steps, 1, 4);
    return {Intent::SetParallelCount{static_cast<std::uint8_t>(n)}};
  }
  if (event.kind == Kind::Move) {
    const std::optional<std::size_t> hovered = row_at(event.x, event.y);
    if (hovered != hover_row_) {
      hover_row_ = hovered;
      dirty_ = true;
    }
    // The strip from x = 254 to the row's right edge holds the chevron and opens the effort
    // submenu on hover, without a click.
    if (hovered && event.x >= 254.0F && row_available(*hovered)) open_effort(*hovered);
  }
  std::vector<Intent> out = activate(surface.pointer(event));
  if (event.kind != Kind::Move) dirty_ = true;
  // Runs after the surface has handled the event, so the row fills follow this class's hover and
  // keyboard state.
  paint_rows();
  return out;
}

}  // namespace florn::ui::model_menu
