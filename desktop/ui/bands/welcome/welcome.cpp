// Welcome: the rebuild decision and the window's content.

#include "ui/bands/welcome/welcome.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/bands/welcome/recent_rows.hpp"
#include "ui/bands/window_parts.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

using window_parts::fill_height;
using window_parts::fill_width;
using window_parts::local;
using window_parts::spacer;
using window_parts::use;

namespace welcome_detail {

// Nothing but white space, the no-break and wide spaces included: such a
// name is no name.
bool blank(std::string_view text) { return base::trim_white_space(text).empty(); }

// Whether two models open the same dialog.
bool same_dialogs(const WelcomeModel& a, const WelcomeModel& b) {
  // `build` keeps the focus across a rebuild when this holds; differences in other fields, such as
  // the status or the recents, do not count.
  return a.recovery == b.recovery && a.grant_path == b.grant_path;
}

}  // namespace welcome_detail

Welcome::Welcome(std::unique_ptr<TextEditing> session) : session_(std::move(session)) {}

// False before the first build, when no model is stored yet.
bool Welcome::in_dialog() const { return model_ && (model_->recovery || model_->grant_path); }

std::size_t Welcome::recent_count() const { return model_ ? model_->recents.size() : 0; }

// Returns whether the surface was built anew. A model equal to the stored one is skipped unless
// `dirty` is set; other calls end in `build`, with the typed name either replaced or kept.
bool Welcome::rebuild(const WelcomeModel& model) {
  // A name that only echoes what the field typed keeps the field editing,
  // its caret where it was.
  const bool renamed = !model_ || model_->project_name != model.project_name;
  // Example: the field holds "Poster" and the stored model an empty name. A model that brings
  // "Poster" is renamed but not fresh, so editing goes on; one that brings "Flyer" is fresh and
  // replaces the text. A new revision or a change of `creating` always replaces it.
  const bool fresh = !model_ || model_->revision != model.revision || model_->creating != model.creating ||
                     (renamed && model.project_name != name_text);
  if (fresh) {
    name_text = model.project_name;
    editing = false;
  } else if (!renamed && !dirty && *model_ == model) {
    // The full model comparison stands last in the condition, so a long recent list is compared
    // only when the cheap tests have passed.
    return false;
  }
  // A dialog or a running task ends editing but leaves `name_text` as typed, so the text is still
  // there on the next build.
  if (model.recovery || model.grant_path || model.busy) editing = false;
  build(model);
  return true;
}

// Draws the whole window from nothing: columns, one body for the well, then the dialog, the focus
// and the loading marks. `model_` holds the previous model until the end, and the focus decision
// depends on that, so it must not be stored earlier.
void Welcome::build(const WelcomeModel& model) {
  // Copied before the surface is reset, so that the old focus can be put back below.
  const std::optional<NodeId> focus_before = surface.focused;
  surface.reset(model.dark);
  const Palette& palette = surface.palette;
  const bool enabled = !model.busy;

  // Clamped on every build: the list may have shrunk.
  const float content = static_cast<float>(model.recents.size()) * kRowHeight;
  // The inner max keeps the upper bound from going below 0, which `std::clamp` requires. When all
  // rows fit in the list, the bound is 0 and the list returns to its top.
  scroll = std::clamp(scroll, 0.0F, std::max(0.0F, content - kListHeight));

  const NodeId window =
      surface.frame(surface.scene.root(), "welcome", false, 720, 480, 0, 0, palette.rgb(Token::Background));
  surface.set_border(window);
  // The columns add up to the window: 280 for the actions, 1 for the divider and 439 for the well.
  const NodeId actions = surface.frame(window, "welcome/actions", true, 280, 480, 0, 24, palette.rgb(Token::Muted));
  const NodeId wordmark = surface.text(actions, "welcome/wordmark", "Florn", 232, 27, 20, false, false);
  window_parts::set_weight(surface, wordmark, domain::FontWeight::Medium);
  spacer(surface, actions, "welcome/actions/gap", 232, 16);
  surface.button(actions, "welcome/new", "New project", 232, 36, enabled, true, use(Intent::NewProject{}));
  spacer(surface, actions, "welcome/actions/button-gap", 232, 8);
  surface.button(actions, "welcome/open", "Open\u2026", 232, 36, enabled, false, use(Intent::OpenDocument{}));
  spacer(surface, actions, "welcome/actions/connect-gap", 232, 16);
  const NodeId connect =
      surface.button(actions, "welcome/connect", "Connect an agent", 232, 16, enabled, false, use(Intent::ConnectAgent{}));
  surface.set_colours(connect, 12);
  surface.frame(window, "welcome/divider", true, 1, 480, 0, 0, palette.blend(Token::Border, Token::Background));
  const NodeId well = surface.frame(window, "welcome/well", true, 439, 480, 0, 24, std::nullopt);

  // One body is built: the form wins over the grant offer, and the recent list is what remains
  // when neither applies.
  if (model.creating) {
    build_form(well, model);
  } else if (model.grant_offer) {
    build_offer(well, model);
  } else {
    build_recents(well, model);
  }
  surface.anchored_text(well, "welcome/status", model.status, 391, 24, 72);
  // Which of these roles this build created depends on the body: the form has all three, the offer
  // has no "welcome/create", and the recent list has none.
  for (const std::string_view role : {"welcome/choose", "welcome/create", "welcome/cancel"}) {
    surface.fit_row_width(surface.record_role_name(role), 16);
  }
  surface.fit_row_width(connect, 0);

  // Only one dialog opens; when both are set, recovery wins over the grant.
  if (!model.recovery && model.grant_path) {
    build_grant_dialog(model);
  } else if (model.recovery) {
    build_recovery_dialog(model);
  }

  // Focus stays while the same dialog, or none, remains open. A grant dialog that has just opened
  // focuses its confirm button, unless busy; in the other cases, the first build and a new
  // recovery dialog included, focus is cleared.
  if (model_ && welcome_detail::same_dialogs(*model_, model)) {
    surface.focused = focus_before;
  } else if (!model.recovery && model.grant_path && !model.busy) {
    surface.focused = surface.record_role_name("welcome/grant/confirm");
  } else {
    surface.focused.reset();
  }
  if (model.busy) {
    // The ids are gathered first, so the walk over the role entries is finished before
    // `mark_loading` starts.
    std::vector<NodeId> controls;
    for (const auto& [id, entry] : surface.roles.entries()) {
      if (entry.kind == RoleKind::Button || entry.kind == RoleKind::ListRow || entry.kind == RoleKind::TextField) {
        controls.push_back(id);
      }
    }
    surface.mark_loading(controls);
  }
  // Runs before the recent rows are painted, so the row frames it sees do not carry a hover or
  // focus fill yet.
  surface.capture_visuals();
  welcome::paint_recent_rows(surface);
  // A scroll or focus rebuild keeps the stored copy: copying a long recent
  // list would cost more than the rows built.
  if (!model_ || *model_ != model) model_ = model;
  // Cleared only once the build is complete; from here on `rebuild` can skip an equal model.
  dirty = false;
}

void Welcome::build_form(const NodeId& well, const WelcomeModel& model) {
  const bool enabled = !model.busy;
  // Shows `name_text`, not the model's name, so text typed since the last model survives a
  // rebuild.
  const NodeId field = surface.text_field(well, "welcome/name", "Project name", name_text, false, 391, 36);
  // While empty the field shows what it asks for, muted.
  if (name_text.empty()) {
    (void)domain::set_text_spans(
        surface.scene, surface.record_role_name("welcome/name/value"),
        {chrome_span("Project name", "Inter", 13.0F, surface.palette.rgba(Token::MutedForeground))});
  }
  // The buttons take `enabled`; the field is instead taken out of the controls after it was made,
  // so while busy it has no action.
  if (model.busy) std::erase_if(surface.controls, [&field](const auto& control) { return control.first == field; });
  spacer(surface, well, "welcome/folder-gap", 391, 16);
  const NodeId row = surface.frame(well, "welcome/folder", false, 391, 28, 8, 0, std::nullopt);
  const NodeId path = model.folder ? surface.text(row, "welcome/folder/path", *model.folder, 288, 28, 11, true, false)
                                   : surface.text(row, "welcome/folder/path", "No folder chosen", 288, 28, 11, true, true);
  fill_width(surface, path);
  // Repeats the fallback used for the node's text above; the two have to stay the same for the
  // truncation to match what is shown.
  surface.truncations.push_back(Truncation{model.folder.value_or("No folder chosen"), path, 288});
  surface.button(row, "welcome/choose", "Choose\u2026", 96, 28, enabled, false, local(kChooseFolder));
  // Starts with height 0 and takes up the free height, which pushes the footer to the bottom of
  // the well.
  fill_height(surface, spacer(surface, well, "welcome/form/fill", 391, 0));
  const NodeId footer = surface.frame(well, "welcome/footer", false, 391, 32, 8, 0, std::nullopt);
  fill_width(surface, spacer(surface, footer, "welcome/footer/fill", 216, 32));
  surface.button(footer, "welcome/cancel", "Cancel", 80, 32, enabled, false, use(Intent::CancelWelcome{}));
  // Needs a chosen folder and a name with more than white space: three spaces leave the button
  // disabled.
  const bool can_create = enabled && model.folder.has_value() && !welcome_detail::blank(name_text);
  surface.button(footer, "welcome/create", "Create", 80, 32, can_create, true, local(kCreate));
}

// Uses the role names "welcome/choose" and "welcome/cancel" just as the form does. That works
// because `build` never makes both bodies in one pass.
void Welcome::build_offer(const NodeId& well, const WelcomeModel& model) {
  const bool enabled = !model.busy;
  surface.text(well, "welcome/grant-offer", "Choose a folder to grant access, then open a project.", 391, 48, 13,
               false, true);
  surface.button(well, "welcome/choose", "Choose\u2026", 96, 28, enabled, false, local(kChooseFolder));
  fill_height(surface, spacer(surface, well, "welcome/offer/fill", 391, 0));
  const NodeId footer = surface.frame(well, "welcome/footer", false, 391, 32, 8, 0, std::nullopt);
  fill_width(surface, spacer(surface, footer, "welcome/footer/fill", 304, 32));
  surface.button(footer, "welcome/cancel", "Cancel", 80, 32, enabled, false, use(Intent::CancelWelcome{}));
}

// Makes nodes only for the rows near the visible part, so the cost of a build does not grow with
// the length of the list. It relies on `build` having clamped `scroll` first.
void Welcome::build_recents(const NodeId& well, const WelcomeModel& model) {
  const std::size_t n = model.recents.size();
  if (n == 0) {
    spacer(surface, well, "welcome/empty/top", 391, 208);
    const NodeId empty = surface.text(well, "welcome/empty", "No projects yet", 391, 16, 13, false, true);
    edit_text_block(surface.scene, empty, [](domain::TextBlock& block) { block.align = domain::TextAlign::Center; });
    return;
  }
  const NodeId clip = surface.clip_frame(well, "welcome/recents", 391, kListHeight);
  const auto first = static_cast<std::size_t>(std::floor(scroll / kRowHeight));
  // Starts two rows above the first visible one; the test keeps the unsigned subtraction from
  // wrapping. With first = 5 and n = 40 rows 3 to 15 are built, 13 in all; with first = 1 it
  // starts at 0.
  const std::size_t from = first >= 2 ? first - 2 : 0;
  const std::size_t to = std::min(n, first + 11);
  const NodeId rows = surface.frame(clip, "welcome/recent-rows", true, 391, 0, 0, 0, std::nullopt);
  // Puts the built rows where they would stand in the full list. Scrolled by 5.5 rows, `from` is 3
  // and the offset -2.5 rows, so row 5 begins half a row above the clip's top edge.
  move_node(surface.scene, rows, 0, static_cast<float>(from) * kRowHeight - scroll);
  for (std::size_t i = from; i < to; ++i) {
    const RecentRow& recent = model.recents[i];
    // The index in the whole list, not among the built rows: a row keeps its name while scrolling,
    // and `OpenRecent` below carries the same number.
    const std::string role = fmt::format("welcome/recent/{}", i);
    const NodeId row = surface.frame(rows, role, false, 391, kRowHeight, 8, 0, std::nullopt);
    window_parts::set_padding(surface, row, 8, 12);
    surface.roles.insert(row, RoleEntry::named(recent.name, RoleKind::ListRow));
    // 367 is the row's 391 less a padding of 12 on each side. The height of 35 below holds lines
    // of 18 and 14 with a gap of 3.
    const float lines_width = recent.missing ? 300.0F : 367.0F;
    const NodeId lines = surface.frame(row, role + "/lines", true, lines_width, 35, 3, 0, std::nullopt);
    // A missing row keeps its 300-point column beside the tag.
    if (!recent.missing) fill_width(surface, lines);
    fill_width(surface, surface.text(lines, role + "/name", recent.name, lines_width, 18, 13, false, recent.missing));
    const NodeId path = surface.text(lines, role + "/path", recent.path, lines_width, 14, 11, true, true);
    fill_width(surface, path);
    surface.truncations.push_back(Truncation{recent.path, path, lines_width});
    if (recent.missing) surface.text(row, role + "/missing", "missing", 60, 16, 11, true, true);
    // While busy no row gets an action. A missing row leads to the grant offer and not to opening
    // the project.
    if (!model.busy) {
      surface.controls.emplace_back(row, recent.missing ? use(Intent::OfferGrant{})
                                                        : use(Intent::OpenRecent{static_cast<std::uint64_t>(i)}));
    }
  }
}

void Welcome::build_grant_dialog(const WelcomeModel& model) {
  const NodeId panel = surface.dialog("welcome/grant");
  window_parts::set_padding(surface, panel, 24, 24);
  const NodeId heading = surface.text(panel, "welcome/grant/heading", "Grant folder access", 392, 27, 20, false, false);
  window_parts::set_weight(surface, heading, domain::FontWeight::Medium);
  spacer(surface, panel, "welcome/grant/gap", 392, 16);
  const NodeId path_well =
      surface.frame(panel, "welcome/grant/path-well", true, 392, 56, 0, 0, surface.palette.rgb(Token::Muted));
  // Without auto layout the path can be placed by hand at (12, 8) below. Its 368 by 40 then leaves
  // 12 at the sides and 8 above and below in the 392 by 56 well.
  window_parts::drop_auto_layout(surface, path_well);
  const NodeId path = surface.text(path_well, "welcome/grant/path", model.grant_path.value_or(""), 368, 40, 11, true,
                                   false);
  edit_text_block(surface.scene, path, [](domain::TextBlock& block) {
    // 1.4 times the font size of 11; two lines take 30.8 of the text's 40 points.
    block.line_height.kind = domain::LineHeight::Absolute{15.4F};
    block.vertical_align = domain::TextVerticalAlign::Top;
  });
  move_node(surface.scene, path, 12, 8);
  spacer(surface, panel, "welcome/grant/path-gap", 392, 16);
  surface.text(panel, "welcome/grant/explanation", "Florn may read and write projects and assets in this folder.", 392,
               17, 13, false, true);
  fill_height(surface, spacer(surface, panel, "welcome/grant/status-space", 392, 0));
  surface.anchored_text(panel, "welcome/grant/status", model.status, 392, 25, 73);
  spacer(surface, panel, "welcome/grant/footer-gap", 392, 16);
  const NodeId footer = surface.frame(panel, "welcome/grant/footer", false, 392, 32, 8, 0, std::nullopt);
  fill_width(surface, spacer(surface, footer, "welcome/grant/footer/fill", 214, 32));
  const bool enabled = !model.busy;
  // The fitting loop in `build` runs before the dialogs exist, so the buttons here are fitted as
  // they are made.
  surface.fit_row_width(
      surface.button(footer, "welcome/grant/cancel", "Cancel", 80, 32, enabled, false, use(Intent::CancelWelcome{})),
      16);
  surface.fit_row_width(
      surface.button(footer, "welcome/grant/confirm", "Grant", 80, 32, enabled, true, use(Intent::ConfirmGrant{})), 16);
}

// `model.recovery` must be set, as it is dereferenced at once; `build` calls this only after
// testing it.
void Welcome::build_recovery_dialog(const WelcomeModel& model) {
  const RecoveryQuestion& question = *model.recovery;
  const NodeId panel = surface.dialog("welcome/recovery");
  const bool enabled = !model.busy;
  surface.text(panel, "welcome/recovery/heading", "Recover work", 390, 24, 20, false, false);
  spacer(surface, panel, "welcome/recovery/heading-gap", 390, 16);
  surface.text(panel, "welcome/recovery/recovered-name", "Recovered: " + question.recovered_name, 390, 14, 11, true,
               false);
  surface.text(panel, "welcome/recovery/recovered-time", welcome::utc_timestamp(question.recovered_at), 390, 14, 11,
               true, false);
  surface.text(panel, "welcome/recovery/saved-name", "Saved: " + question.saved_name.value_or("No saved document"),
               390, 14, 11, true, false);
  // The line is made even without a saved time, with empty text, so the answers below stay at the
  // same height.
  surface.text(panel, "welcome/recovery/saved-time",
               question.saved_at ? welcome::utc_timestamp(*question.saved_at) : std::string(), 390, 14, 11, true, false);
  spacer(surface, panel, "welcome/recovery/answers-gap", 390, 16);
  surface.button(panel, "welcome/recovery/open", "Open the recovered one", 390, 36, enabled, false,
                 use(Intent::OpenRecovered{}));
  spacer(surface, panel, "welcome/recovery/gap/1", 390, 8);
  // Needs a saved document as well as an idle window; the other two answers depend on `busy`
  // alone.
  surface.button(panel, "welcome/recovery/saved", "Open the saved one", 390, 36,
                 enabled && question.saved_name.has_value(), false, use(Intent::OpenSaved{}));
  spacer(surface, panel, "welcome/recovery/gap/2", 390, 8);
  surface.button(panel, "welcome/recovery/both", "Keep both", 390, 36, enabled, false, use(Intent::KeepBoth{}));
  surface.text(panel, "welcome/recovery/status", model.status, 390, 12, 12, false, true);
}

}  // namespace florn::ui
