#pragma once
// `PanelRequests`: what the other areas ask of the panels, which `PanelController`
// (panel_controller.hpp) answers. A component that only asks includes this, not
// the desk.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/paint/paint.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/event.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

// What the other areas ask of the panels, one call each: their upkeep,
// their intents, the pointer and keys offered to them, the floating band, whether they hold the keyboard, the
// fingerprints and keys they stamp
// and the effect row's edit. `PanelController` answers them.
class PanelRequests {
 public:
  virtual void sync() = 0;
  virtual void apply_intents(std::vector<ui::Intent> intents) = 0;
  // A pointer event (window points) or key offered to the panels and their
  // floating menu; true when a panel took it.
  virtual bool pointer(const ui::PointerEvent& event) = 0;
  virtual bool key(const ui::KeyEvent& event) = 0;
  virtual void close_floating() = 0;
  // Whether a panel's field, menu or focused control has the keyboard.
  [[nodiscard]] virtual bool holds_keyboard() const = 0;
  // `context_fingerprint` of the session the panels show.
  [[nodiscard]] virtual std::uint64_t context_fingerprint() const = 0;
  [[nodiscard]] virtual std::uint64_t panel_fingerprint() const = 0;
  [[nodiscard]] virtual protocol::Event inspector_key() const = 0;
  [[nodiscard]] virtual std::optional<protocol::Edit> effect_row_edit(std::uint64_t effect, std::uint8_t edit,
                                                                      std::optional<domain::Rgba> colour) const = 0;

 protected:
  ~PanelRequests() = default;
};

}  // namespace florn::renderer::window
