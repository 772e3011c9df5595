#pragma once
// Notes on the canvas: the card a prompt or context note draws (background,
// border, icon, body) with the `NoteDraw` that records it, the theming pass
// that repaints recorded cards in the canvas palette, the "Run" buttons of
// prompt notes drawn as an overlay, the button's hit test and the frame a
// note refers to. Start with `paint_note_card`.

#include <array>
#include <cstdint>
#include <optional>

#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::scene_draw {

// The canvas palette entries note cards use, as 8-bit sRGB; `border` holds
// a percentage (0 to 100) by which it is mixed into the card colour.
struct NotePalette {
  std::array<std::uint8_t, 3> card{255, 255, 255};
  std::array<std::uint8_t, 3> foreground{10, 10, 10};
  std::array<std::uint8_t, 3> muted{245, 245, 245};
  std::array<std::uint8_t, 4> border{229, 229, 229, 100};

  friend bool operator==(const NotePalette&, const NotePalette&) = default;
};

// The card of a prompt or context note (a comment draws nothing).
void paint_note_card(const domain::NodeId& id, const domain::Note& note, const WorldAffine& affine, base::Vec2 size,
                     DrawList& list, float opacity);
// Repaints every recorded card (and those of layer contents) in `palette`;
// running it twice changes nothing.
void theme_note_cards(DrawList& list, const NotePalette& palette);
// The mix of the border colour into the card colour, 8-bit per channel.
[[nodiscard]] std::array<std::uint8_t, 3> note_border_mix(const NotePalette& palette);
// One recorded list per "Run" button, drawn with `camera`.
[[nodiscard]] selection::Overlay note_run_overlay(const domain::Scene& scene, const DrawList& list,
                                                  const camera::Camera2d& camera, const NotePalette& palette);
// Whether the note's button runs: a target frame, a body of 1 to 4096
// bytes once trimmed, and every node up to the root visible and unlocked.
[[nodiscard]] bool note_button_strong(const domain::Scene& scene, const domain::NodeId& note);
// The prompt note whose button is under the scene point, topmost first.
[[nodiscard]] std::optional<domain::NodeId> note_run_hit(const domain::Scene& scene, const DrawList& list,
                                                         base::Vec2 point);
// The frame the note refers to: its nearest frame ancestor, else the
// nearest visible top-level frame by box gap.
[[nodiscard]] std::optional<domain::NodeId> note_target(const domain::Scene& scene, const domain::NodeId& note);

}  // namespace florn::renderer::scene_draw
