/*
 * Draws a RootChooser as a dialog and turns input into calls on it. Typing, Backspace, Escape and
 * scrolling are handled here directly, while other events go to the surface, which may answer with
 * an action that run maps to a chooser call. The surface holds no state of the choice: after a
 * change, rebuild makes it anew from the chooser and first_row_. Once the chooser has finished,
 * pointer and key ignore further events.
 */
#include "platform/chooser/chooser_sheet.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/text/format.hpp"

namespace florn::platform {

namespace {

// Only kEntry uses the data; the other codes leave it at 0.
ui::SurfaceAction local(std::uint32_t code, std::uint64_t data = 0) {
  return ui::SurfaceAction{ui::SurfaceAction::Local{code, data}};
}

constexpr float kWidth = 390.0F;  // inside the dialog's padding

std::string row_label(const ChooserEntry& entry) {
  switch (entry.kind) {
    case ChooserEntry::Kind::Root:
    case ChooserEntry::Kind::Folder:
      return entry.name + "/";
    case ChooserEntry::Kind::File:
      return entry.name;
    case ChooserEntry::Kind::Link:
      return entry.name + " \u2192";
  }
  // Each kind returns above. A new kind needs its own case there, because reaching this point is
  // undefined behaviour.
  std::unreachable();
}

}  // namespace

ChooserSheet::ChooserSheet(RootChooser chooser, bool dark) : chooser_(std::move(chooser)), dark_(dark) { rebuild(); }

void ChooserSheet::set_dark(bool dark) {
  dark_ = dark;
  rebuild();
}

void ChooserSheet::set_area(float width, float height) {
  // Written as negated comparisons so that NaN is refused too. An unchanged size returns early and
  // saves a rebuild.
  if (!(width > 0.0F) || !(height > 0.0F) || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  rebuild();
}

void ChooserSheet::rebuild() {
  const std::size_t count = chooser_.entries().size();
  // The list may have become shorter than the page's start. With 10 entries and a first row of 12
  // the page moves to 4 and shows entries 4 to 9; with 6 or fewer it goes back to 0.
  if (first_row_ >= count) first_row_ = count > kRowsShown ? count - kRowsShown : 0;

  surface_.reset(dark_);
  const ui::NodeId panel = surface_.dialog("chooser", width_, height_);
  const ui::NodeId column = surface_.frame(panel, "chooser/column", true, kWidth, 250.0F, 6.0F, 0.0F, std::nullopt);
  const std::string& title = chooser_.options().title;
  surface_.text(column, "chooser/title", title.empty() ? std::string("Open") : title, kWidth, 20.0F, 14.0F, false,
                false);
  const std::string where = chooser_.at_root_list() ? std::string("Approved folders") : chooser_.location();
  surface_.text(column, "chooser/location", where, kWidth, 16.0F, 11.0F, true, true);
  const std::string filter =
      chooser_.filter().empty() ? std::string("Type to filter") : fmt::format("Filter: {}", chooser_.filter());
  surface_.text(column, "chooser/filter", filter, kWidth, 16.0F, 11.0F, false, chooser_.filter().empty());

  const ui::NodeId list = surface_.frame(column, "chooser/list", true, kWidth, 144.0F, 0.0F, 0.0F, std::nullopt);
  // A problem takes the place of the "nothing here" text. The chooser empties its listing when it
  // reports one, so no rows follow it.
  if (chooser_.problem()) {
    surface_.text(list, "chooser/problem", *chooser_.problem(), kWidth, 24.0F, 12.0F, false, true);
  } else if (count == 0) {
    surface_.text(list, "chooser/empty", "Nothing here to choose", kWidth, 24.0F, 12.0F, false, true);
  }
  const std::size_t end = std::min(count, first_row_ + kRowsShown);
  for (std::size_t i = first_row_; i < end; ++i) {
    const ChooserEntry& entry = chooser_.entries()[i];
    // The name counts from the top of the page but the data is the index in the whole list: with
    // first_row_ at 4, the top button is "chooser/row0" and carries 4.
    surface_.button(list, fmt::format("chooser/row{}", i - first_row_), row_label(entry), kWidth, 24.0F,
                    entry.enabled, false, local(kEntry, i));
  }

  const ui::NodeId actions = surface_.frame(column, "chooser/actions", false, kWidth, 28.0F, 8.0F, 0.0F, std::nullopt);
  surface_.button(actions, "chooser/up", "Up", 80.0F, 28.0F, !chooser_.at_root_list(), false, local(kUp));
  surface_.button(actions, "chooser/cancel", "Cancel", 80.0F, 28.0F, true, false, local(kCancel));
  // A file chooser has no such button, since activating a file is already the choice.
  if (chooser_.options().pick == ChooserOptions::Pick::Folders) {
    surface_.button(actions, "chooser/choose", "Choose", 100.0F, 28.0F, chooser_.can_choose_folder(), true,
                    local(kChoose));
  }
  surface_.capture_visuals();
}

void ChooserSheet::run(const ui::SurfaceAction& action) {
  const auto* code = std::get_if<ui::SurfaceAction::Local>(&action.kind);
  if (code == nullptr) return;
  switch (code->code) {
    case kEntry:
      // The index was stored at the last rebuild. It still fits because a change of entries is
      // followed by a rebuild before the next event.
      chooser_.activate(static_cast<std::size_t>(code->data));
      // The rows now belong to another listing, so the page starts at the top again.
      first_row_ = 0;
      break;
    case kUp:
      chooser_.up();
      first_row_ = 0;
      break;
    case kCancel:
      chooser_.cancel();
      break;
    case kChoose:
      chooser_.choose_folder();
      break;
    default:
      return;
  }
  // After a choice or a cancel there is nothing left to draw.
  if (!finished()) rebuild();
}

void ChooserSheet::pointer(const ui::PointerEvent& event) {
  if (finished()) return;
  if (event.kind == ui::PointerEvent::Kind::Scroll) {
    const std::size_t count = chooser_.entries().size();
    // The furthest first row that still fills the page: 10 entries give 4, and 6 or fewer give 0,
    // which stops scrolling.
    const std::size_t last = count > kRowsShown ? count - kRowsShown : 0;
    const std::size_t before = first_row_;
    // One event moves one row, whatever the size of its delta.
    if (event.delta > 0.0F) first_row_ = std::min(first_row_ + 1, last);
    // The check against 0 matters because the row is unsigned and would wrap round.
    if (event.delta < 0.0F && first_row_ > 0) --first_row_;
    if (first_row_ != before) rebuild();
    return;
  }
  if (auto action = surface_.pointer(event)) run(*action);
}

void ChooserSheet::key(const ui::KeyEvent& event) {
  if (finished()) return;
  switch (event.key) {
    case ui::KeyName::Escape:
      chooser_.cancel();
      return;
    case ui::KeyName::Backspace:
      // With an empty filter this goes up a folder, so the whole listing may change and not only
      // the filter.
      chooser_.backspace();
      first_row_ = 0;
      rebuild();
      return;
    case ui::KeyName::Typed:
      // Command and control chords are not text, and they end here without reaching the surface.
      if (event.modifiers.command || event.modifiers.control || event.text.empty()) return;
      chooser_.type(event.text);
      first_row_ = 0;
      rebuild();
      return;
    case ui::KeyName::Space:
      // A space is part of a name being typed unless a control has focus.
      if (!surface_.focused) {
        chooser_.type(" ");
        first_row_ = 0;
        rebuild();
        return;
      }
      break;
    default:
      break;
  }
  // What is left, including a Space while a control has focus, works the focused control.
  if (auto action = surface_.key(event)) run(*action);
}

}  // namespace florn::platform
