/*
 * Builds the modal settings panel as a scene on `surface` and turns key and pointer events into
 * intents for the host. A build starts from an empty surface and draws the sidebar and the open
 * section from the model, `section` and `scroll`. Input never edits the scene's rows: it changes
 * `section` or `scroll` and sets `dirty`, so the result shows after the host's next `rebuild` and
 * layout. Buttons carry either an intent, which `handle` passes out, or a local code, which it
 * uses as a section index. Scroll limits come from laid out bounds, so they depend on the layout
 * that follows a build.
 */
#include "ui/bands/settings/settings.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/bands/window_parts.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

using window_parts::local;
using window_parts::set_padding;
using window_parts::use;
using window_parts::set_weight;

namespace settings_detail {

// `label` is the text shown on the tab, `word` the last part of its role.
struct SectionName {
  std::string_view label;
  std::string_view word;
};

// The order must match `Settings::Section`, because the same index picks the entry here, is
// compared with `section` and travels as the tab's local code. Index 2, for example, is
// `Shortcuts` in both.
constexpr std::array<SectionName, Settings::kSectionCount> kSections = {{
    {"Account", "account"},
    {"Appearance", "appearance"},
    {"Shortcuts", "shortcuts"},
    {"Billing", "billing"},
    {"About", "about"},
}};

// The panel's width and height are upper limits, cut to the window's size in `build`; the
// sidebar's width is fixed.
constexpr float kPanelWidth = 760.0F;
constexpr float kPanelHeight = 520.0F;
constexpr float kSidebarWidth = 180.0F;

// `at` throws for an index of 5 or more, so callers keep within `kSectionCount`.
std::string tab_role(std::uint32_t section) { return fmt::format("settings/tab/{}", kSections.at(section).word); }


// The system's setting counts only when the choice is `System`; an explicit light choice stays
// light on a dark system.
bool uses_dark(const SettingsModel& model) {
  using Value = application::ThemeChoice::Value;
  return model.theme.value == Value::Dark || (model.theme.value == Value::System && model.system_dark);
}

// A label's spans recoloured; the size stays.
void colour_label(WindowSurface& surface, const NodeId& label, Token token) {
  const domain::Text* text = payload_of<domain::Text>(surface.scene, label);
  if (text == nullptr) return;
  // The payload is read only, so the spans are copied, recoloured and written back through the
  // setter.
  std::vector<domain::TextSpan> spans = text->spans;
  for (domain::TextSpan& span : spans) span.style.color = surface.palette.rgba(token);
  (void)domain::set_text_spans(surface.scene, label, spans);
}

}  // namespace settings_detail

// Counts line feeds plus one, then takes one off for a final line feed. "a\nb" and "a\nb\n" both
// give 2, a lone "\n" gives 1 and an empty text 0.
std::size_t Settings::notice_lines(std::string_view notices) {
  if (notices.empty()) return 0;
  std::size_t lines = static_cast<std::size_t>(std::count(notices.begin(), notices.end(), '\n')) + 1;
  if (notices.back() == '\n') --lines;
  return lines;
}

// `model_` is empty before the first build, so that one always runs. Size, section and scroll are
// not part of the model, so a change to them is noticed only through `dirty`.
bool Settings::rebuild(const SettingsModel& model) {
  if (model_ && !dirty && *model_ == model) return false;
  build(model);
  return true;
}

void Settings::build(const SettingsModel& model) {
  using namespace settings_detail;
  // The reset comes first because it takes the theme, and the colours below are read from the
  // surface's palette.
  surface.reset(uses_dark(model));
  const Palette& palette = surface.palette;

  const NodeId host = surface.clip_frame(surface.scene.root(), "settings/host", size.x, size.y);
  (void)domain::set_fill(surface.scene, host, {palette.solid(Token::Canvas)});
  const NodeId scrim = surface.clip_frame(host, "settings/scrim", size.x, size.y);
  (void)domain::set_fill(surface.scene, scrim, {solid_paint(kScrimColour)});

  // A window smaller than the panel gets a panel of its own size, which keeps the offsets below
  // from going negative.
  const float width = std::min(size.x, kPanelWidth);
  const float height = std::min(size.y, kPanelHeight);
  const NodeId panel = surface.frame(scrim, "settings", false, width, height, 0, 0, palette.rgb(Token::Background));
  surface.set_border(panel);
  // Centres the panel: in a window of 1000 by 700 it sits at (120, 90).
  move_node(surface.scene, panel, (size.x - width) / 2.0F, (size.y - height) / 2.0F);
  (void)domain::set_effects(surface.scene, panel, {panel_shadow()});

  const NodeId sidebar =
      surface.frame(panel, "settings/sidebar", true, kSidebarWidth, height, 0, 0, palette.rgb(Token::Muted));
  for (std::uint32_t i = 0; i < kSectionCount; ++i) {
    const bool open = i == section;
    const std::string role = tab_role(i);
    // The local code is the section's index; `handle` gets it back when the tab is used.
    const NodeId tab = surface.button(sidebar, role, std::string(kSections.at(i).label), kSidebarWidth, 32, true,
                                      false, local(i));
    (void)domain::set_strokes(surface.scene, tab, {});
    (void)domain::set_fill(surface.scene, tab, {palette.solid(open ? Token::Accent : Token::Muted)});
    // The button's own layout is copied and only its primary alignment changed, so that the label
    // starts at the left edge, with the padding below, and not in the middle.
    if (const auto* frame = payload_of<domain::Frame>(surface.scene, tab); frame != nullptr && frame->auto_layout) {
      domain::AutoLayout layout = *frame->auto_layout;
      layout.primary = domain::PrimaryAlign::Start;
      (void)domain::set_auto_layout(surface.scene, tab, layout);
    }
    set_padding(surface, tab, 0, 12);
    // The label is reached by its role name, the button's role with "/label" added.
    const NodeId label = surface.record_role_name(role + "/label");
    edit_text_block(surface.scene, label, [](domain::TextBlock& block) { block.align = domain::TextAlign::Left; });
    set_weight(surface, label, domain::FontWeight::Regular);
    colour_label(surface, label, open ? Token::Foreground : Token::MutedForeground);
    // The open state is recorded in the role entry too, so it isn't carried by colour alone.
    if (RoleEntry* entry = surface.roles.get_mut(tab)) entry->selected = tri(open);
    if (i == Billing) surface.mark_unbuilt(label);
  }

  surface.frame(panel, "settings/divider", true, 1, height, 0, 0, palette.blend(Token::Border, Token::Background));
  // At full width this is 760 - 180 - 1 = 579. A panel narrower than the sidebar and divider gives
  // 0, not a negative width.
  const float area = std::max(0.0F, width - kSidebarWidth - 1.0F);
  const NodeId scroller = surface.clip_frame(panel, "settings/panel", area, height);
  const NodeId content =
      surface.frame(scroller, "settings/content", true, area, 0, section == Shortcuts ? 16.0F : 12.0F, 24, std::nullopt);
  // Scrolling is done by moving the content up inside the clipping frame, so a new `scroll` needs
  // a new build to show.
  move_node(surface.scene, content, 0, -scroll);
  // 48 is the content's padding of 24 on both sides, which leaves 531 of the full 579 for the
  // rows.
  build_rows(content, model, std::max(0.0F, area - 48.0F));
  // Only these two sections make the panel a control, which lets it take focus and scroll by arrow
  // key. Its code, 100, lies above the section indices, so `handle` ignores it.
  if (section == Shortcuts || section == About) surface.controls.emplace_back(scroller, local(kPanelAction));

  // Only the first build puts the focus on the Account tab; doing so on later builds would pull it
  // away from wherever the user had moved it.
  if (!built_once_) surface.focused = surface.record_role_name(tab_role(Account));
  built_once_ = true;
  surface.capture_visuals();
  // From here an equal model makes `rebuild` answer false until something sets `dirty`.
  model_ = model;
  dirty = false;
}

// Adds the rows of the open section only; the other sections have no nodes until they are opened.
// `width` is the room inside the content's padding.
void Settings::build_rows(const NodeId& content, const SettingsModel& model, float width) {
  using namespace settings_detail;
  // Rows share a label column of 160; with a width of 531 the values get 371.
  const float value_width = std::max(0.0F, width - 160.0F);
  switch (section) {
    case Account: {
      const NodeId row = surface.frame(content, "settings/account/row", false, width, 32, 0, 0, std::nullopt);
      surface.text(row, "settings/account/label", "Account", 160, 32, 13, false, true);
      surface.text(row, "settings/account/message",
                   model.account_unavailable ? "Account service unavailable. The editor works offline."
                                             : "Signed in locally. Nothing leaves this machine.",
                   value_width, 32, 13, false, false);
      const NodeId connect_row =
          surface.frame(content, "settings/account/connect-row", false, width, 32, 0, 0, std::nullopt);
      // Fills the label column, so the button lines up with the message above it.
      window_parts::spacer(surface, connect_row, "settings/account/spacer", 160, 32);
      const NodeId connect = surface.button(connect_row, "settings/connect", "Connect an agent", value_width, 32, true,
                                            false, use(Intent::ConnectAgent{}));
      set_padding(surface, connect, 0, 12);
      return;
    }
    case Appearance: {
      using Value = application::ThemeChoice::Value;
      const NodeId row = surface.frame(content, "settings/theme", false, width, 32, 0, 0, std::nullopt);
      surface.text(row, "settings/theme/label", "Theme", 160, 32, 13, false, true);
      const NodeId track =
          surface.frame(row, "settings/theme/switch", false, value_width, 32, 1, 3, surface.palette.rgb(Token::Muted));
      // 168 is the label's 160, the track's padding of 3 on both sides and two gaps of 1. With a
      // width of 531 an option gets 121, and 3 × 121 + 8 fills the track's 371 exactly.
      const float option_width = std::max(0.0F, (width - 168.0F) / 3.0F);
      constexpr std::array<std::pair<std::string_view, Value>, 3> options = {
          {{"light", Value::Light}, {"dark", Value::Dark}, {"system", Value::System}}};
      constexpr std::array<std::string_view, 3> labels = {"Light", "Dark", "System"};
      for (std::size_t i = 0; i < options.size(); ++i) {
        // `options` and `labels` are matched by position, so they must keep the same order and
        // length.
        const auto [word, value] = options.at(i);
        const std::string role = fmt::format("settings/theme/{}", word);
        const NodeId option = surface.button(track, role, std::string(labels.at(i)), option_width, 26, true, false,
                                             use(Intent::SetTheme{application::ThemeChoice{value}}));
        surface.set_colours(option, 13);
        set_padding(surface, option, 0, 10);
        const bool chosen = model.theme.value == value;
        (void)domain::set_fill(surface.scene, option, {surface.palette.solid(chosen ? Token::Card : Token::Muted)});
        const NodeId label = surface.record_role_name(role + "/label");
        if (chosen) {
          set_weight(surface, label, domain::FontWeight::Regular);
          colour_label(surface, label, Token::Foreground);
        }
        if (RoleEntry* entry = surface.roles.get_mut(option)) entry->selected = tri(chosen);
      }
      // The model's status is shown in this section only.
      surface.text(content, "settings/status", model.status, width, 32, 12, false, true);
      return;
    }
    case Shortcuts: {
      // Collects the group names in order of first appearance. The views point into the model's
      // strings, which outlive this call.
      std::vector<std::string_view> groups;
      for (const ShortcutRow& row : model.shortcuts) {
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end()) groups.push_back(row.group);
      }
      for (std::size_t g = 0; g < groups.size(); ++g) {
        const NodeId column =
            surface.frame(content, fmt::format("settings/shortcuts/group/{}", g), true, width, 0, 0, 0, std::nullopt);
        surface.text(column, fmt::format("settings/shortcuts/heading/{}", g), std::string(groups[g]), width, 16, 11,
                     false, true);
        window_parts::spacer(surface, column, fmt::format("settings/shortcuts/gap/{}", g), width, 12);
        // Goes through the whole list for each group, so shortcuts of one group come together even
        // when they are scattered in the model. With groups A, B, A, the first column holds
        // shortcuts 0 and 2. The role uses `k`, the index in the whole list, which stays unique
        // across groups.
        for (std::size_t k = 0; k < model.shortcuts.size(); ++k) {
          const ShortcutRow& shortcut = model.shortcuts[k];
          if (shortcut.group != groups[g]) continue;
          const std::string role = fmt::format("settings/shortcut/{}", k);
          const NodeId row = surface.frame(column, role, false, width, 28, 0, 0, std::nullopt);
          // The wide column comes first here: the action takes `value_width` and the keys the
          // remaining 160, aligned to the right edge.
          surface.text(row, role + "/action", shortcut.action, value_width, 28, 13, false, false);
          const NodeId keys = surface.text(row, role + "/keys", shortcut.keys, 160, 28, 12, true, false);
          edit_text_block(surface.scene, keys, [](domain::TextBlock& block) { block.align = domain::TextAlign::Right; });
        }
      }
      return;
    }
    case Billing: {
      const NodeId row = surface.frame(content, "settings/billing/row", false, width, 32, 0, 0, std::nullopt);
      surface.text(row, "settings/billing/label", "Billing", 160, 32, 13, false, true);
      const NodeId message =
          surface.text(row, "settings/billing/message", "Hosted billing is not built.", value_width, 17, 13, false, false);
      // Marks the message as it does the Billing tab's label in `build`.
      surface.mark_unbuilt(message);
      return;
    }
    case About: {
      // Pointers into the model save copying the strings; they are used only within this case.
      const std::array<std::pair<std::string_view, const std::string*>, 4> rows = {{
          {"Version", &model.about.version},
          {"Build", &model.about.build},
          {"Licence", &model.about.licence},
          {"Repository", &model.about.repository},
      }};
      for (const auto& [label, value] : rows) {
        // The label goes into the role as it stands, capital included: "settings/about/Version".
        const std::string role = fmt::format("settings/about/{}", label);
        const NodeId row = surface.frame(content, role, false, width, 32, 0, 0, std::nullopt);
        surface.text(row, role + "/label", std::string(label), 160, 32, 12, true, true);
        surface.text(row, role + "/value", *value, value_width, 32, 12, true, false);
      }
      // The row's height is worked out from the line count, at 16 a line and never under 32: five
      // lines give 80, while an empty text still gets 32.
      const float lines = static_cast<float>(notice_lines(model.about.notices));
      const float h = std::max(32.0F, 16.0F * lines);
      const NodeId row = surface.frame(content, "settings/about/notices-row", false, width, h, 0, 0, std::nullopt);
      surface.text(row, "settings/about/notices-label", "Notices", 160, h, 12, true, true);
      surface.text(row, "settings/about/notices", model.about.notices, value_width, h, 12, true, false);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Input

void Settings::open_section(std::uint32_t index) {
  // The modulo keeps the cast within the enum's values whatever index comes in.
  section = static_cast<Section>(index % kSectionCount);
  // An offset from the section being left could lie beyond the end of a shorter one.
  scroll = 0.0F;
  dirty = true;
}

// How far the content reaches below the panel, by the last layout: 700 of content in a panel of
// 520 gives 180. Content that fits, or bounds that are not there yet, give 0, which holds the
// scroll at the top.
float Settings::max_scroll() const {
  const std::optional<Rect> content = surface.bounds_of(role_id("settings/content"));
  const std::optional<Rect> panel = surface.bounds_of(role_id("settings/panel"));
  if (!content || !panel) return 0.0F;
  return std::max(0.0F, content->height - panel->height);
}

// An intent goes out to the host unchanged. A tab's code is dealt with here and returns nothing,
// and so does any other local code.
std::vector<Intent> Settings::handle(const std::optional<SurfaceAction>& outcome) {
  if (!outcome) return {};
  if (const auto* use = std::get_if<SurfaceAction::UseIntent>(&outcome->kind)) return {use->intent};
  if (const auto* local = std::get_if<SurfaceAction::Local>(&outcome->kind); local != nullptr &&
                                                                             local->code < kSectionCount) {
    open_section(local->code);
  }
  return {};
}

// Arrow keys on a tab or on the content panel are handled first, then Escape; everything else goes
// to the surface, whose outcome `handle` sorts.
std::vector<Intent> Settings::key(const KeyEvent& key) {
  using settings_detail::tab_role;
  const bool vertical = key.key == KeyName::ArrowUp || key.key == KeyName::ArrowDown;
  if (vertical && surface.focused) {
    for (std::uint32_t i = 0; i < kSectionCount; ++i) {
      if (*surface.focused != surface.record_role_name(tab_role(i))) continue;
      // Both directions wrap: up from Account gives (0 + 4) % 5 = 4, About, and down from About
      // gives 0. Adding the count before taking 1 keeps the unsigned sum from passing below zero.
      const std::uint32_t next =
          key.key == KeyName::ArrowUp ? (section + kSectionCount - 1) % kSectionCount : (section + 1) % kSectionCount;
      open_section(next);
      // The focus moves with the section, so a repeated arrow key finds a focused tab again.
      surface.focused = surface.record_role_name(tab_role(next));
      return {};
    }
    if (*surface.focused == surface.record_role_name("settings/panel")) {
      // One step of 28 is the height of one shortcut row.
      const float step = key.key == KeyName::ArrowUp ? -kScrollStep : kScrollStep;
      scroll = std::clamp(scroll + step, 0.0F, max_scroll());
      dirty = true;
      return {};
    }
  }
  // Returns before the surface sees the key, whatever has the focus.
  if (key.key == KeyName::Escape) return {Intent::CloseSettings{}};
  return handle(surface.key(key));
}

std::vector<Intent> Settings::pointer(const PointerEvent& event) {
  // A role without bounds counts as not containing the point.
  const auto inside = [this](std::string_view role, float x, float y) {
    const std::optional<Rect> box = surface.bounds_of(surface.record_role_name(role));
    return box && box->contains(x, y);
  };
  // Outside means outside the whole panel, sidebar included: a click on a
  // tab opens its section and never closes the window.
  switch (event.kind) {
    case PointerEvent::Kind::Press:
      pressed_outside = !inside("settings", event.x, event.y);
      break;
    case PointerEvent::Kind::Release:
      // Closing takes both a press and a release outside, so a drag that starts or ends in the
      // panel leaves it open. The exchange stands first in the condition so that the flag is
      // cleared on every release.
      if (std::exchange(pressed_outside, false) && !inside("settings", event.x, event.y)) {
        return {Intent::CloseSettings{}};
      }
      break;
    case PointerEvent::Kind::Scroll:
      // An infinite or NaN delta is dropped before it can enter the sum.
      if (std::isfinite(event.delta) && inside("settings/panel", event.x, event.y)) {
        // Limits the scroll at both ends: at 170 with a maximum of 180, a delta of 50 stops at
        // 180.
        scroll = std::min(max_scroll(), std::max(0.0F, scroll + event.delta));
        dirty = true;
      }
      break;
    case PointerEvent::Kind::Cancel:
      // Without this, a release outside after a cancelled press would close the window.
      pressed_outside = false;
      break;
    case PointerEvent::Kind::Move:
      break;
  }
  // Presses, scrolls, moves and cancels reach the surface even when they were used above; only a
  // release that closes the window does not.
  return handle(surface.pointer(event));
}

}  // namespace florn::ui
