/*
 * Runs the two onboarding pages, first the providers with an API key form and then the plan, and
 * draws them into one surface. Key and pointer events become surface actions or text edits;
 * `apply_action` and `submit_key` turn these into intents for the host and change the state held
 * here. Such changes show up only at the next `rebuild`, so code that alters what is drawn has to
 * set `dirty`. The form's state is `editing`, `key_focused` and the masked text session, and
 * `close_form` resets the three together.
 */
#include "ui/bands/onboarding/onboarding.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::onboarding {

namespace {

// Besides white space this refuses the control characters up to U+001F and from U+007F to U+009F,
// so a key pasted with a line break or a space in its middle is turned down.
bool refused_inside(char32_t c) {
  return base::is_white_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Works on decoded characters, not bytes, so a white space character of several bytes is removed
// whole. The result is a view into `text` and lives no longer than it does.
std::string_view trimmed(std::string_view text) {
  while (!text.empty()) {
    const base::DecodedChar first = base::decode_at(text, 0);
    if (!base::is_white_space(first.value)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    const std::size_t last = base::previous_char_start(text, text.size());
    if (!base::is_white_space(base::decode_at(text, last).value)) break;
    text = text.substr(0, last);
  }
  return text;
}

std::string bullets(const std::string& text) {
  std::string shown;
  // One bullet per character, not per byte: a two-byte "é" gives one. The limit bounds the drawn
  // text, not the key.
  const std::size_t count = std::min(base::char_count(text), Onboarding::kBulletLimit);
  for (std::size_t i = 0; i < count; ++i) shown += "\u2022";
  return shown;
}

SurfaceAction local(std::uint32_t code) { return SurfaceAction{SurfaceAction::Local{code, 0}}; }

}  // namespace

std::optional<std::string> valid_key(const std::string& text, std::string& error) {
  // The limit is in bytes and is checked before trimming, so blanks around the key count towards
  // it.
  if (text.size() > TextSession::kMaskedLimit) {
    error = std::string(kApiKeyTooLong);
    return std::nullopt;
  }
  const std::string_view key = trimmed(text);
  // Text made only of white space is empty after trimming and gets the same error as a key with a
  // refused character.
  bool refused = key.empty();
  for (std::size_t at = 0; at < key.size() && !refused;) {
    const base::DecodedChar c = base::decode_at(key, at);
    refused = refused_inside(c.value);
    at += c.length;
  }
  if (refused) {
    error = std::string(kKeyInvalid);
    return std::nullopt;
  }
  // Success also clears an error left by an earlier try.
  error.clear();
  // Copies the key, since the view points into the caller's string.
  return std::string(key);
}

Onboarding::Onboarding() {
  // Masking is set before the first `begin`, so the session is masked from its first text on.
  session.set_masked(true);
  session.begin("");
}

// Throws away whatever was typed. `error` is left as it is; callers that want it gone clear it
// themselves.
void Onboarding::close_form() {
  session.begin("");
  dirty = true;
  editing.reset();
  key_focused = false;
}

// The text is taken out before the session is emptied. `editing` stays set either way: after a bad
// key the form remains open with an empty field and the error, and after a good one it remains
// until the model changes or another action closes it.
std::vector<Intent> Onboarding::submit_key() {
  if (!editing) return {};
  // The typed key never stays in the field.
  std::string text = session.text();
  session.begin("");
  dirty = true;
  std::optional<std::string> key = valid_key(text, error);
  if (!key) return {};
  return {Intent::SaveProviderKey{*editing, std::move(*key)}};
}

std::vector<Intent> Onboarding::apply_action(const std::optional<SurfaceAction>& action) {
  if (!action) return {};
  const auto* code = std::get_if<SurfaceAction::Local>(&action->kind);
  // Actions other than local codes mean nothing here and are dropped.
  if (code == nullptr) return {};
  switch (code->code) {
    case Continue:
      close_form();
      // The same button serves both pages: the first press turns to the plan page, a press there
      // finishes.
      if (plan_page) return {Intent::FinishOnboarding{}};
      plan_page = true;
      error.clear();
      return {};
    case Skip:
      close_form();
      return {Intent::FinishOnboarding{}};
    case Save: return submit_key();
    case Cancel:
      close_form();
      return {};
    default: break;
  }
  // Codes from `Connect` upwards carry a provider's index, so `Connect` + 2 opens the form for
  // index 2. Lower codes not handled above are ignored, which also keeps the subtraction from
  // wrapping.
  if (code->code < Connect) return {};
  const std::uint64_t index = code->code - Connect;
  // Connecting another provider while a form is open starts with an empty field, so text typed for
  // one is not sent for the other.
  session.begin("");
  dirty = true;
  editing = index;
  error.clear();
  key_focused = true;
  // The field may not exist yet; its node is made under this role by the next build.
  surface.focused = role_id("onboarding/key");
  return {Intent::ConnectProvider{index}};
}

std::vector<Intent> Onboarding::key(const KeyEvent& event) {
  // With the form open and `key_focused` set, keys go to the text session. Tab is left out so that
  // the surface can still move the focus.
  if (editing && key_focused && event.key != KeyName::Tab) {
    std::vector<Intent> out;
    switch (session.apply(event)) {
      case TextOutcome::Commit: out = submit_key(); break;
      case TextOutcome::Cancel: close_form(); break;
      case TextOutcome::Handled:
        dirty = true;
        error.clear();
        break;
      case TextOutcome::Ignored: break;
    }
    // Has to follow the switch: a handled key clears the old error, and a refusal reported for
    // that same key must then replace it.
    if (const std::optional<std::string_view> refusal = session.error()) {
      error = std::string(*refusal);
      dirty = true;
    }
    return out;
  }
  const std::optional<SurfaceAction> action = surface.key(event);
  if (event.key == KeyName::Tab) {
    // A Tab may land on a control scrolled out of the list; the delta brings it into view. Only
    // the lower bound is kept here, while `build` applies the upper one, where the content's
    // height is known.
    const float delta = surface.focus_scroll_delta(role_id("onboarding/providers"));
    scroll = std::max(scroll + delta, 0.0F);
    if (delta != 0.0F) dirty = true;
  }
  return apply_action(action);
}

std::vector<Intent> Onboarding::pointer(const PointerEvent& event) {
  if (event.kind == PointerEvent::Kind::Cancel) close_form();
  // A delta that is not a number would pass through `std::max` and `std::clamp` and stay in
  // `scroll`, so only finite ones are taken.
  if (event.kind == PointerEvent::Kind::Scroll && std::isfinite(event.delta)) {
    const std::optional<Rect> list = surface.bounds_of(role_id("onboarding/providers"));
    // The wheel moves the list only while the pointer is over it.
    if (list && list->contains(event.x, event.y)) {
      scroll = std::max(scroll + event.delta, 0.0F);
      dirty = true;
    }
  }
  return apply_action(surface.pointer(event));
}

// Empty means that the point is not on the open key field. Otherwise the field takes the focus,
// and the answer tells whether the session allows copying.
std::optional<bool> Onboarding::text_context(float x, float y) {
  if (!editing) return std::nullopt;
  const std::optional<Rect> field = surface.bounds_of(role_id("onboarding/key"));
  if (!field || !field->contains(x, y)) return std::nullopt;
  key_focused = true;
  surface.focused = role_id("onboarding/key");
  return session.can_copy();
}

// ---------------------------------------------------------------------------
// Scene

void Onboarding::build_row(const NodeId& list, const Provider& row, bool busy) {
  const std::string r = fmt::format("onboarding/provider/{}", row.index);
  const NodeId frame = surface.frame(list, r, false, 480, 56, 8, 12, surface.palette.rgb(Token::Card));
  surface.set_border(frame);
  // The row being edited swaps its state and Connect button for the key form; the others keep
  // their normal look.
  if (editing && *editing == row.index) {
    const NodeId name = surface.text(frame, "onboarding/key/name", row.display_name, 60, 17, 13, false, false);
    (void)name;
    (void)domain::set_strokes(surface.scene, frame, {inside_stroke(surface.palette.rgba(Token::Foreground))});
    // The scene receives bullets, never the typed text itself.
    const NodeId field =
        surface.text_field(frame, "onboarding/key", row.display_name + " API key", bullets(session.text()), true, 284, 32);
    // The sizing is read, changed in its width and written back, so the height keeps its mode. The
    // field then takes the width that the name and the buttons leave.
    domain::Sizing fill = surface.scene.node(field)->sizing;
    fill.width.mode = domain::SizingMode::Fill;
    (void)domain::set_sizing(surface.scene, field, fill);
    const NodeId save = surface.button(frame, "onboarding/key/save", "Save", 72, 28, true, false, local(Save));
    surface.fit_row_width(save, 12);
    const NodeId cancel = surface.button(frame, "onboarding/key/cancel", "Cancel", 84, 28, true, false, local(Cancel));
    surface.fit_row_width(cancel, 12);
    (void)domain::set_fill(surface.scene, cancel, {});
    (void)domain::set_strokes(surface.scene, cancel, {});
    (void)domain::set_text_spans(
        surface.scene, role_id("onboarding/key/cancel/label"),
        {chrome_span("Cancel", "Inter", 13, surface.palette.rgba(Token::Foreground), domain::FontWeight::Medium)});
    return;
  }
  // The column is one 16-point line high, or 32 when a reason stands below the name.
  const NodeId column =
      surface.frame(frame, r + "/name-column", true, 232, row.reason ? 32.0F : 16.0F, 0, 0, std::nullopt);
  domain::Sizing fill = surface.scene.node(column)->sizing;
  fill.width.mode = domain::SizingMode::Fill;
  (void)domain::set_sizing(surface.scene, column, fill);
  surface.text(column, r + "/name", row.display_name, 232, 16, 13, false, false);
  if (row.reason) surface.text(column, r + "/reason", *row.reason, 232, 16, 11, false, true);
  // `connectable` is tested first, so a row that is connected but not connectable reads
  // "unavailable".
  const std::string state = !row.connectable ? "unavailable" : row.connected ? "connected" : "not connected";
  surface.text(frame, r + "/state", state, 120, 16, 11, true, !row.connected);
  if (!row.connectable) return;
  // A connected provider keeps this button too. The code uses the provider's own `index`, not its
  // place in the list.
  const NodeId connect = surface.button(frame, r + "/connect", "Connect", 88, 28, !busy, false,
                                        local(Connect + static_cast<std::uint32_t>(row.index)));
  surface.fit_row_width(connect, 12);
}

void Onboarding::build(const OnboardingModel& next) {
  surface.reset(next.dark);
  const NodeId root =
      Builder::rect(surface, surface.scene.root(), "onboarding", surface.palette.rgb(Token::Background), 0, 0, 720, 480);
  surface.set_border(root);
  const NodeId skip = surface.button(root, "onboarding/skip", "Skip", 80, 16, true, false, local(Skip));
  surface.set_colours(skip, 12);
  surface.fit_row_width(skip, 0);
  move_node(surface.scene, skip, 24, 440);

  const NodeId well = surface.frame(root, "onboarding/well", true, 480, 432, 0, 0, std::nullopt);
  // Centres the well in the 720 by 480 panel: 120 + 480 + 120 across and 24 + 432 + 24 down.
  move_node(surface.scene, well, 120, 24);
  // Two bars of 232 and the gap of 16 fill the 480.
  const NodeId progress = surface.frame(well, "onboarding/progress", false, 480, 4, 16, 0, std::nullopt);
  const Rgb accent = surface.palette.rgb(Token::Primary);
  surface.frame(progress, "onboarding/progress/0", false, 232, 4, 0, 0, accent);
  surface.frame(progress, "onboarding/progress/1", false, 232, 4, 0, 0,
                plan_page ? accent : surface.palette.blend(Token::Border, Token::Background));
  surface.frame(well, "onboarding/progress-gap", true, 480, 24, 0, 0, std::nullopt);
  surface.text(well, "onboarding/heading", plan_page ? "Plan" : "Connect an agent", 480, 27, 20, false, false);
  surface.frame(well, "onboarding/heading-gap", true, 480, 16, 0, 0, std::nullopt);
  if (plan_page) {
    surface.text(well, "onboarding/plan-name", next.plan.label, 480, 27, 20, false, false);
    surface.frame(well, "onboarding/plan-gap", true, 480, 8, 0, 0, std::nullopt);
    surface.text(well, "onboarding/plan-terms", next.plan.terms, 480, 48, 13, false, true);
    // An empty frame that takes the spare height and so holds the status line and Continue at the
    // bottom.
    const NodeId grow = surface.frame(well, "onboarding/plan-fill", true, 480, 1, 0, 0, std::nullopt);
    domain::Sizing sizing = surface.scene.node(grow)->sizing;
    sizing.height.mode = domain::SizingMode::Fill;
    (void)domain::set_sizing(surface.scene, grow, sizing);
  } else {
    surface.text(well, "onboarding/explanation",
                 "Connect an enabled agent with an API key. Drawing works without one.", 480, 17, 13, false, true);
    surface.frame(well, "onboarding/explanation-gap", true, 480, 16, 0, 0, std::nullopt);
    const float n = next.rows_known ? static_cast<float>(next.providers.size()) : 0.0F;
    // Rows are 56 high with gaps of 8, so each counts 64 and the last gap is taken off. Five
    // providers give 312, of which 216 show, so `scroll` may reach 96. No providers give -8, which
    // the clamps turn into a height and a scroll of 0.
    const float content = next.rows_known ? n * 64.0F - 8.0F : -8.0F;
    const float visible = std::clamp(n * 64.0F - 8.0F, 0.0F, 216.0F);
    // `scroll` is corrected here rather than in the event handlers, so a list that got shorter
    // also pulls it back.
    scroll = std::clamp(scroll, 0.0F, std::max(content - visible, 0.0F));
    const NodeId clip = surface.clip_frame(well, "onboarding/providers", 480, visible);
    if (next.rows_known) {
      const NodeId list = surface.frame(clip, "onboarding/provider-list", true, 480, 0, 8, 0, std::nullopt);
      // The list moves up inside the clip frame, which hides what lies outside.
      move_node(surface.scene, list, 0, -scroll);
      for (const Provider& row : next.providers) build_row(list, row, next.busy);
    }
    surface.frame(well, "onboarding/terms-gap", true, 480, 16, 0, 0, std::nullopt);
    surface.text(well, "onboarding/key-terms", std::string(kKeyTerms), 480, 28, 11, false, true);
    const NodeId grow = surface.frame(well, "onboarding/agents-fill", true, 480, 1, 0, 0, std::nullopt);
    domain::Sizing sizing = surface.scene.node(grow)->sizing;
    sizing.height.mode = domain::SizingMode::Fill;
    (void)domain::set_sizing(surface.scene, grow, sizing);
  }
  // The first text that is not empty wins: the local error, then the model's status, then the
  // offline note, which appears only on the provider page while the rows are unknown.
  std::string status = error;
  if (status.empty()) status = next.status;
  if (status.empty() && !plan_page && !next.rows_known) status = std::string(kOffline);
  surface.text(well, "onboarding/status", status, 480, 16, 12, false, true);
  surface.frame(well, "onboarding/status-gap", true, 480, 16, 0, 0, std::nullopt);
  surface.button(well, "onboarding/continue", "Continue", 480, 36, true, true, local(Continue));

  const NodeId key = role_id("onboarding/key");
  // The field exists only while a form is drawn, hence the test for its node.
  if (!error.empty() && surface.scene.node(key) != nullptr) surface.builder().error(key, error);
  if (next.busy) {
    std::vector<NodeId> loading;
    for (const Provider& row : next.providers) {
      const NodeId connect = role_id(fmt::format("onboarding/provider/{}/connect", row.index));
      // Rows that are not connectable or are being edited have no Connect button, and the plan
      // page has none at all, so only nodes found in the scene are marked.
      if (surface.scene.node(connect) != nullptr) loading.push_back(connect);
    }
    // Save is always built together with the key field, so one test covers both.
    if (surface.scene.node(key) != nullptr) {
      loading.push_back(key);
      loading.push_back(role_id("onboarding/key/save"));
    }
    surface.mark_loading(loading);
  }
  surface.capture_visuals();
}

bool Onboarding::rebuild(const OnboardingModel& next, domain::layout::Measure& /*measure*/) {
  if (!dirty && model && *model == next) return false;
  // A changed model closes an open form and drops the error, as both belong to the old state. A
  // rebuild caused by `dirty` alone keeps them, or typing would close the form. This must come
  // before `build`, which reads both.
  if (model && *model != next) {
    close_form();
    error.clear();
  }
  build(next);
  model = next;
  // Cleared last, because `close_form` above sets it again.
  dirty = false;
  return true;
}

}  // namespace florn::ui::onboarding
