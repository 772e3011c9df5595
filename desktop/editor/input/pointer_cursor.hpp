#pragma once
// The canvas pointer's cursor: the resize arrow that follows the direction
// on screen of the handle under the pointer (handle_hit.hpp finds it), and
// `PointerCursor`, which chooses the cursor from the editor's state and
// shows it only when it changes.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/math/affine2.hpp"
#include "editor/input/handle_hit.hpp"
#include "editor/context/editor_context.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class CanvasTools;
class SelectionOperations;
class PendingJobs;
struct CursorPosition;

// The cursor codes the window keeps.
inline constexpr std::uint8_t kCursorDefault = 0;
inline constexpr std::uint8_t kCursorResizeEastWest = 25;
inline constexpr std::uint8_t kCursorResizeNorthSouth = 26;
inline constexpr std::uint8_t kCursorResizeNorthEastSouthWest = 27;
inline constexpr std::uint8_t kCursorResizeNorthWestSouthEast = 28;
inline constexpr std::uint8_t kCursorRotate = 36;

// The resize code of handle (u, v) for a node with this world transform:
// the direction (2u − 1, 2v − 1) through the transform's unit columns, in
// eighths of a turn, modulo 4: east-west, north-west/south-east,
// north-south, north-east/south-west.
[[nodiscard]] std::uint8_t resize_cursor_code(const base::Affine2& world, float u, float v);

// What the cursor asks of the editor around the canvas.
class PointerCursorHost {
 public:
  // Whether something keeps the default cursor over the whole canvas: an
  // open context menu, the image tool's open placement panel (it holds the
  // pointer) or the font picker, a pan of the canvas under way or about to
  // start, or playback.
  [[nodiscard]] virtual bool canvas_covered() const = 0;
  // Whether the panels cover the point (window points).
  [[nodiscard]] virtual bool panels_cover(float x, float y) const = 0;
  // Keeps `code` as the cursor shown; false when it is the one kept
  // already.
  [[nodiscard]] virtual bool keep_cursor(std::uint8_t code) = 0;

 protected:
  ~PointerCursorHost() = default;
};

// What the cursor reads: the background work, the tools and the
// selection's handles, the pointer, and the window it shows the cursor on.
struct PointerCursorReadings {
  const PendingJobs& work;
  const SelectionOperations& selection;
  const CanvasTools& tools;
  const protocol::Tool& tool;
  const CursorPosition& cursor;
  const std::shared_ptr<shell::Window>& native_window;
};

class PointerCursor {
 public:
  PointerCursor(const EditorContext& context, PointerCursorReadings parts, PointerCursorHost& host)
      : context_(context), parts_(parts), host_(host) {}
  PointerCursor(const PointerCursor&) = delete;
  PointerCursor& operator=(const PointerCursor&) = delete;

  // The canvas cursor from the pointer and the selection's handles, applied
  // when it changes.
  void update();
  // The handle of the single selected node (or, with the scale tool, the
  // selection) under the pointer; none while anything else has the canvas.
  [[nodiscard]] HandleHit handle_under_pointer() const;
  // Keeps `code` and shows it; the same code again does nothing.
  void set(std::uint8_t code);
  // The cursor shown for the rotation zone; none leaves the code unshown.
  void set_rotation_cursor(std::optional<shell::Cursor> cursor) { rotation_cursor_ = std::move(cursor); }

 private:
  EditorContext context_;
  PointerCursorReadings parts_;
  PointerCursorHost& host_;
  std::optional<shell::Cursor> rotation_cursor_;
};

}  // namespace florn::renderer::window
