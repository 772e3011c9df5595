// What feeds the open colour picker: pointer events while it is open, key
// presses and text edits, the image paint's file panel and the imported
// image, and the screen colour sampler's answer. Every handler takes the
// session out of the pickers, lets the widget react, runs the commands it
// answers and ends with the shared after-step rules.

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/events/user_event.hpp"
#include "editor/images/image_store.hpp"
#include "editor/welcome/approved_root_paths.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/documents/welcome_paths.hpp"
#include "editor/workers/image_jobs.hpp"
#include "editor/workers/pending_jobs.hpp"

namespace florn::renderer::window {

namespace {

// The names the picker's surface reports as focused when one of its text fields has the keyboard.
// A new text field has to be added here, or undo pressed in it goes to the window.
constexpr std::array<std::string_view, 4> kPickerFields = {"colour-hex", "colour-stop", "colour-opacity",
                                                           "colour-geometry"};

bool picker_field_focused(const widgets::colour::ColourPicker& picker) {
  // With nothing focused the result is false, the same as for a focused control that is not in the
  // list.
  const std::optional<std::string_view>& focused = picker.surface().focused;
  return focused && std::ranges::find(kPickerFields, *focused) != kPickerFields.end();
}

}  // namespace

// ------------------------------------------------------------------ input

bool Pickers::colour_picker_pointer(std::uint8_t phase) {
  // False tells the caller that no picker is open; with one open, every pointer event counts as
  // handled.
  if (!colour_picker_) return false;
  const auto [x, y] = cursor_points();
  // The session is moved to a local and the member is reset, because a moved-from optional still
  // counts as holding a value. While the commands run, `colour_picker_` is therefore empty. Each
  // path from here must end by handing the session to `finish_picker_step`; returning early would
  // destroy it.
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  widgets::colour::Commands commands = session.picker.pointer(phase, x, y);
  run_picker_commands(session, std::move(commands));
  finish_picker_step(std::move(session));
  return true;
}

bool Pickers::colour_picker_scroll(float dx, float dy) {
  if (!colour_picker_) return false;
  const auto [x, y] = cursor_points();
  // Works on the session in place, since a scroll answers no commands. When the widget does not
  // take the scroll, the result is false and the shown state is not marked as moved.
  if (!colour_picker_->picker.scroll(x, y, dx, dy)) return false;
  shown_.moved();
  return true;
}

bool Pickers::colour_picker_key(const shell::events::KeyboardInput& key) {
  if (!colour_picker_) return false;
  // Releases are taken without effect, so they do not travel further while the picker is open.
  if (!key.pressed) return true;
  const bool command = (key.modifiers & shell::Modifier::command) != 0;
  const ui::Modifiers modifiers = ui_modifiers(key.modifiers);
  if (const auto* character = std::get_if<std::string>(&key.key)) {
    // Undo and redo stay with the window unless a picker field is focused.
    if (command && (*character == "z" || *character == "Z") && !picker_field_focused(colour_picker_->picker)) {
      return false;
    }
    // Typed text is preferred, as it reflects layout and shift. With the command modifier held the
    // logical key is kept instead, so Ctrl+V reaches the widget as "v" with its modifiers,
    // whatever text the event carries.
    std::string text = *character;
    if (!command && key.text && !key.text->empty()) text = *key.text;
    colour_picker_edit_key(ui::KeyEvent::typed(std::move(text), modifiers));
    return true;
  }
  const auto named = std::get<shell::NamedKey>(key.key);
  // Tab goes to the widget's own `key` with the shift state, not through the text editing path the
  // other keys share.
  if (named == shell::NamedKey::tab) {
    ColourPickerSession session = std::move(*colour_picker_);
    colour_picker_.reset();
    widgets::colour::Commands commands = session.picker.key(0, modifiers.shift);
    run_picker_commands(session, std::move(commands));
    finish_picker_step(std::move(session));
    return true;
  }
  // Stays empty for a key outside the switch, and then no edit is sent.
  std::optional<ui::KeyName> edit;
  switch (named) {
    case shell::NamedKey::enter: edit = ui::KeyName::Enter; break;
    case shell::NamedKey::escape: edit = ui::KeyName::Escape; break;
    case shell::NamedKey::arrow_left: edit = ui::KeyName::ArrowLeft; break;
    case shell::NamedKey::arrow_right: edit = ui::KeyName::ArrowRight; break;
    case shell::NamedKey::backspace: edit = ui::KeyName::Backspace; break;
    case shell::NamedKey::delete_key: edit = ui::KeyName::Delete; break;
    default: break;
  }
  // Every other named key is taken and does nothing.
  if (edit) colour_picker_edit_key(ui::KeyEvent::named(*edit, modifiers));
  return true;
}

void Pickers::colour_picker_edit_key(const ui::KeyEvent& edit) {
  if (!colour_picker_) return;
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  widgets::colour::Commands commands = session.picker.edit_key(edit);
  run_picker_commands(session, std::move(commands));
  finish_picker_step(std::move(session));
}

// ------------------------------------------------------------ image paint

void Pickers::open_colour_picker_image() {
  // Asks for an image file under the approved roots. The answer comes back later through
  // `picker_image_file_chosen`, matched by the token stored here.
  if (!colour_picker_) return;
  std::vector<application::documents::ProjectRoot> roots;
  // Without a document store the list stays empty, so that case ends in the same error as a store
  // with no roots.
  if (window_.documents) roots = window_.documents->roots();
  if (roots.empty()) {
    colour_picker_->picker.set_error("ImportPathNotApprovedOrUnavailable");
    shown_.moved();
    return;
  }
  const std::uint64_t request = panel_.next_image_request();
  // Stored before the chooser opens, so the session already knows which answer it waits for. A
  // true result from `open_image_chooser` is the failure.
  colour_picker_->awaiting_image = request;
  if (panel_.open_image_chooser(roots, request)) colour_picker_->picker.set_error("ImagePickerUnavailable");
  shown_.moved();
}

bool Pickers::picker_image_file_chosen(const ImageFileChosenEvent& event) {
  // False means the event is not for this picker. If the session waits for token 5, a file chosen
  // under token 4 is passed over; a session waiting for none matches no token. From here on the
  // event is taken, even when it is refused.
  if (!colour_picker_ || colour_picker_->awaiting_image != event.token) return false;
  // A chooser closed without a file changes nothing.
  if (!event.path) return true;
  const auto refuse = [](std::string_view reason) { spdlog::warn("image placement refused reason={}", reason); };
  const ColourPickerSession& session = *colour_picker_;
  // The project may have changed while the chooser was open. One import at a time is allowed, so a
  // pending import or placement refuses this one as well.
  if (context_.session.gesture() || session.context != context_.session.operation_context() ||
      work_.pending_image_import() || local_image_placement_) {
    refuse("stale colour picker");
    return true;
  }
  std::vector<application::documents::ProjectRoot> roots;
  if (window_.documents) roots = window_.documents->roots();
  const std::optional<PackageLocator> located = approved_root_relative(roots, *event.path);
  if (!located) {
    refuse("ImportPathNotApprovedOrUnavailable");
    return true;
  }
  if (!images_.assets() || !image_jobs_.has_image_worker()) {
    refuse("image workspace unavailable");
    return true;
  }
  // The context and the asset generation are recorded with the job, so that `finish_picker_image`
  // can tell whether the result still belongs to the open project.
  const OperationContext context = context_.session.operation_context();
  image_assets::ImportJob job{located->root, located->relative, images_.workspace(), image_project_context(context),
                              images_.assets()->generation()};
  auto submitted = image_jobs_.submit(ImageJob{std::move(job)});
  if (!submitted) {
    refuse(raster_import_queue_error(submitted.error().reason));
    return true;
  }
  // Set only once the job is queued. Left behind by a failed submit, it would refuse every later
  // file in the check above.
  local_image_placement_ =
      LocalImagePlacement{session.selected, event.token, context, images_.assets()->generation(), 0, context_.session.open_scene()};
  return true;
}

void Pickers::finish_picker_image(image_assets::ImportOutcome outcome) {
  // The caller must have a placement waiting. It is taken out first, so each return below leaves
  // room for the next import.
  LocalImagePlacement placement = std::move(*local_image_placement_);
  local_image_placement_.reset();
  // The result counts only if nothing moved since the job was sent: same project, generation and
  // scene, and a picker still waiting for this token over the same selection. If the user selected
  // another node meanwhile, the image is dropped without an error. The test for `colour_picker_`
  // must stay ahead of the two that read through it.
  const bool holds = !context_.session.gesture() && placement.context == context_.session.operation_context() &&
                     image_project_context(placement.context) == outcome.context &&
                     placement.generation == outcome.generation && placement.scene == context_.session.open_scene() &&
                     colour_picker_ && colour_picker_->awaiting_image == placement.token &&
                     colour_picker_->selected == placement.targets && images_.assets();
  if (!holds) return;
  auto admitted = images_.admit_import(image_project_context(placement.context), std::move(outcome));
  // Admission hands the outcome back when it is accepted; any other alternative is treated as a
  // stale workspace.
  auto* current = std::get_if<image_assets::ImportOutcome>(&admitted);
  if (current == nullptr) return refuse_colour_picker_image("stale image workspace generation");
  if (!current->imported) return refuse_colour_picker_image(current->imported.error().message());
  image_assets::ImportedImage& imported = *current->imported;
  const domain::AssetId asset = imported.id;
  // The image is admitted before the picker's commands run, so the asset they refer to is already
  // in the store.
  images_.admit(asset, std::move(imported.image));
  apply_colour_picker_image(asset);
}

void Pickers::apply_colour_picker_image(const domain::AssetId& asset) {
  if (!colour_picker_) return;
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  // The wait is over, so a further event with the same token no longer matches this session.
  session.awaiting_image.reset();
  widgets::colour::Commands commands = session.picker.image_chosen(asset);
  run_picker_commands(session, std::move(commands));
  finish_picker_step(std::move(session));
}

void Pickers::refuse_colour_picker_image(std::string_view reason) {
  if (!colour_picker_) return;
  // The detailed reason goes to the log only; the picker shows one fixed error for every cause.
  spdlog::debug("colour picker image refused reason={}", reason);
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  session.awaiting_image.reset();
  session.picker.set_error("ImageImportFailed");
  finish_picker_step(std::move(session));
}

// --------------------------------------------------------- screen samples

void Pickers::handle_colour_sampled() {
  if (!colour_picker_) return;
  // The outer optional is empty while the sampler has not answered, and the picker is then left
  // untouched. The inner one is empty when it answered without a colour. This has to be settled
  // before the session is moved out.
  std::optional<std::optional<domain::Rgba>> taken = colour_picker_->sample_slot->take();
  if (!taken) return;
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  session.sampling = false;
  // A sample that arrives during a gesture is discarded, so no picker command edits the document
  // in the middle of it. Requests raised in the widget are cleared before the shared after-step.
  if (context_.session.gesture()) {
    session.picker.set_error("ColourSamplerBusy: another gesture is active");
    session.picker.clear_pipette_request();
    session.picker.clear_choose_image_request();
    finish_picker_step(std::move(session));
    return;
  }
  // An answer without a colour is passed on as an empty sample, so the widget still learns that
  // sampling ended.
  std::optional<std::array<float, 4>> sample;
  if (*taken) sample = std::array<float, 4>{(*taken)->red, (*taken)->green, (*taken)->blue, (*taken)->alpha};
  widgets::colour::Commands commands = session.picker.sampled(sample);
  run_picker_commands(session, std::move(commands));
  finish_picker_step(std::move(session));
}

}  // namespace florn::renderer::window
