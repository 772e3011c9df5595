/*
 * Places, edits and reports on the omnibar's prompt text. The free functions work out the field's
 * rectangle and turn a press offset into a byte index, while `OmnibarInput` applies presses and
 * keys to a field it builds on first use. The composer's prompt is the authority: `field()` pulls
 * it in when the texts differ, and each edit writes the field's text back. The shown stamp is
 * moved after caret, text and focus changes so that readers can tell something is different.
 */
#include "editor/panels/omnibar_field.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/unicode.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/field_keys.hpp"
#include "protocol/lookups/editor_lookups.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/passes/text/measure.hpp"
#include "editor/documents/selection_entry.hpp"

namespace florn::renderer::window {

namespace {

bool omnibar_held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

constexpr float kOmnibarSmallestScale = 1.1920929e-7F;
// `omnibar_field_geometry` takes this off the right of the window in every case; unlike the left
// panel's width, no argument turns it off.
constexpr float kFieldInspectorPoints = 280.0F;

}  // namespace

// Centres a 560 point field between the panels, then gives way as the canvas narrows. At scale 1
// with a 1280 pixel window and a 240 pixel left panel, 760 pixels remain; centring gives x = 340,
// which is under 240 + 136 = 376, so the field moves into the 608 pixels from 376 to 984 and lands
// at x = 400.
std::optional<OmnibarFieldGeometry> omnibar_field_geometry(float width, float height, float scale, float left_panel,
                                                           float label_width) {
  const float s = scale;
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(s > kOmnibarSmallestScale)) return std::nullopt;
  const float right = width - kFieldInspectorPoints * s;
  const float avail = right - left_panel;
  if (avail < 484.0F * s) return std::nullopt;
  OmnibarFieldGeometry field;
  field.width = 560.0F * s;
  field.x = left_panel + (avail - field.width) / 2.0F;
  field.inset = 72.0F * s;
  if (field.x < left_panel + 136.0F * s) {
    const float room = right - 16.0F * s - (left_panel + 136.0F * s);
    if (room >= 452.0F * s) {
      field.width = std::min(560.0F * s, room);
      field.x = left_panel + 136.0F * s + (room - field.width) / 2.0F;
    } else {
      // Too narrow to keep clear of the 136 points on the left: the field is centred again, at
      // least 452 points wide, and the larger inset lifts it higher instead.
      field.width = std::min(560.0F * s, std::max(452.0F * s, avail - 32.0F * s));
      field.x = left_panel + (avail - field.width) / 2.0F;
      field.inset = 126.0F * s;
    }
  }
  field.top = height - field.inset;
  field.text_left = field.x + 44.0F * s;
  // The visible text gets what the fixed parts and the label leave: at scale 1, a 560 pixel field
  // with a 50 pixel label keeps 360. A long label can use it all up, hence the floor at zero.
  field.text_width = std::max(0.0F, field.width - 64.0F * s - (30.0F * s + label_width) - 44.0F * s - 12.0F * s);
  return field;
}

float model_label_width(std::string label, float scale) {
  return text::measure::measured_size(protocol::label_measuring_text(std::move(label), scale)).first;
}

std::size_t omnibar_caret_index(std::string_view text, float offset,
                                const std::function<float(std::string_view)>& measure) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Steps over whole characters so the caret never splits a decoded sequence. The minimum of 1
    // guarantees progress, and the cap keeps the prefix inside the text.
    const std::size_t next = std::min(text.size(), at + std::max<std::size_t>(base::decode_at(text, at).length, 1));
    const float before = measure(text.substr(0, at));
    const float through = measure(text.substr(0, next));
    // A character spanning 10 to 18 pixels has its middle at 14: a press at 13 lands before it,
    // one at exactly 14 goes on to the next.
    if ((before + through) / 2.0F > offset) return at;
    at = next;
  }
  return text.size();
}

bool PressRepeat::press(std::chrono::steady_clock::time_point now, base::Vec2 position) {
  if (within_double_click_at(now, at_, position_, position)) {
    at_.reset();
    return true;
  }
  // A press that is no double becomes the one the next press is compared with.
  at_ = now;
  position_ = position;
  return false;
}

// ------------------------------------------------------------ the field

OmnibarInput::OmnibarInput(EditorContext& context, ComposerPrompt& composer, OmnibarHost& host,
                           SkillMenuOpener& skills)
    : context_(context), composer_(composer), host_(host), skills_(skills) {}

omnibar::Field& OmnibarInput::field() {
  // After `drop_field` this builds a new field with the clipboard the host gives at that time.
  if (!field_) field_.emplace(host_.picker_clipboard());
  // Someone else (a client, a finished turn) may have set the prompt.
  const std::string& prompt = composer_.composer().omnibar_text;
  // Restarted only on a difference, so that a session whose text already matches is left as it is.
  if (field_->session().text() != prompt) field_->session().begin(prompt);
  return *field_;
}

void OmnibarInput::place_caret(float offset, float scale, bool extend, bool double_press) {
  omnibar::Field& prompt = field();
  const std::size_t caret = omnibar_caret_index(prompt.session().text(), offset, [scale](std::string_view prefix) {
    return canvas_chrome::measure_text(prefix, "Inter", 13.0F * scale);
  });
  prompt.session().place(caret, extend, double_press);
  shown_.moved();
}

// Enter, Escape and refused command keys return early without editing; the rest reach `field_key`
// and the write-back below.
protocol::Reply OmnibarInput::key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                  shell::Modifiers modifiers) {
  const bool command = omnibar_held(modifiers, shell::Modifier::command);
  // Typing a space never arms the canvas pan.
  host_.omnibar_typing();
  omnibar::Field& prompt = field();
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    switch (*named) {
      case shell::NamedKey::enter:
        // Enter leaves the prompt and the focus as they are.
        note_without_agent();
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::home:
      case shell::NamedKey::end:
        prompt.session().place(*named == shell::NamedKey::home ? 0 : prompt.session().text().size(),
                               omnibar_held(modifiers, shell::Modifier::shift), false);
        break;
      case shell::NamedKey::escape:
        blur();
        return protocol::Reply{protocol::Reply::Ok{}};
      case shell::NamedKey::arrow_left:
      case shell::NamedKey::arrow_right:
      case shell::NamedKey::backspace:
      case shell::NamedKey::delete_key:
        break;
      default:
        if (command) return host_.unbound_key(key);
        break;
    }
  } else {
    if (command && !field_takes_command_letter(std::get<std::string>(key))) return host_.unbound_key(key);
  }
  // Read before the edit, since afterwards a new leading slash looks like an old one. Deleting the
  // "a" of "a/b" opens the menu as well, while typing after "/a" does not.
  const bool slash_before = prompt.session().text().starts_with('/');
  // A plain key types the text it produced, else its own character.
  std::optional<std::string> typed = text;
  if ((!typed || typed->empty()) && std::holds_alternative<std::string>(key)) typed = std::get<std::string>(key);
  if (const std::optional<ui::KeyEvent> edit = field_key(key, typed, ui_modifiers(modifiers), SpaceKey::Typed)) {
    (void)prompt.apply(*edit);
  }
  // Without this write the next `field()` would see two different texts and begin again from the
  // old prompt.
  composer_.set_omnibar_text(prompt.session().text());
  // A slash that became the prompt's first character asks for a skill.
  if (!slash_before && composer_.composer().omnibar_text.starts_with('/')) skills_.open_skill_menu();
  last_edit_ = context_.clock.now();
  shown_.moved();
  return protocol::Reply{protocol::Reply::Ok{}};
}

void OmnibarInput::note_without_agent() const {
  if (composer_.composer().omnibar_text.empty()) return;
  spdlog::info("omnibar submitted, but no agent provider is configured yet prompt={}",
               composer_.composer().omnibar_text);
}

// Takes an event that is already built, so the command key filtering and the slash check of `key`
// play no part here.
void OmnibarInput::menu_key(const ui::KeyEvent& event) {
  omnibar::Field& prompt = field();
  (void)prompt.apply(event);
  composer_.set_omnibar_text(prompt.session().text());
  last_edit_ = context_.clock.now();
  shown_.moved();
}

void OmnibarInput::clear() {
  composer_.set_omnibar_text({});
  // Both copies are emptied together; a field not built yet stays unbuilt.
  if (field_) field_->session().begin("");
  shown_.moved();
}

// Gives up the focus but keeps the prompt's text and the built field.
void OmnibarInput::blur() {
  composer_.set_omnibar_focus(false);
  host_.omnibar_left();
  last_edit_.reset();
  shown_.moved();
}

}  // namespace florn::renderer::window
