#pragma once
// `Comments`: the document's comment threads in three window surfaces —
// numbered pins over the canvas, the side list with its Open and Resolved
// tabs, and the popover of the open thread with its messages and reply
// field. A pure view: it rebuilds when an input changed, places the reply
// caret while the host edits, and names the tooltip under the pointer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/layout/measure.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

struct CommentMessage {
  std::string author;  // "person" is the user
  std::string text;
  std::string time;
  std::uint32_t turn = 0;
  std::vector<std::string> activity;

  friend bool operator==(const CommentMessage&, const CommentMessage&) = default;
};

struct CommentThreadItem {
  base::Uuid id;
  std::uint32_t number = 0;
  std::string subject;
  std::string preview;
  std::string state;
  bool resolved = false;
  base::Vec2 pin;
  std::vector<CommentMessage> messages;
  std::string target;  // compared, never drawn
  bool flag = false;

  friend bool operator==(const CommentThreadItem&, const CommentThreadItem&) = default;
};

// Everything a rebuild depends on besides the measure and the icons.
struct CommentsInputs {
  std::vector<CommentThreadItem> threads;
  std::optional<base::Uuid> open_thread;
  bool showing_resolved = false;
  std::string reply;
  float viewport_width = 0.0F;
  float viewport_height = 0.0F;
  std::optional<std::string> model_name;
  bool running = false;
  bool dark = false;
  float list_scroll = 0.0F;
  float thread_scroll = 0.0F;

  friend bool operator==(const CommentsInputs&, const CommentsInputs&) = default;
};

// A glyph from the icon set under the surface's root at (x, y), `size`
// square, stroked in `colour`; nothing for an unknown icon.
void comment_glyph(WindowSurface& surface, IconCache& cache, const Resources& resources, std::string_view role,
                   float x, float y, float size, const std::string& icon, Rgb colour);
// A label whose spans are medium weight.
NodeId medium_label(WindowSurface& surface, std::string_view role, const std::string& text, float x, float y,
                    float width, float height, float font_size, bool muted);
// A square badge with its number centred; `muted` fill with a border, or
// `primary` with `primary-foreground` digits.
NodeId number_badge(WindowSurface& surface, std::string_view role, std::uint32_t number, bool filled_muted, float x,
                    float y, float size);

class Comments {
 public:
  // Rebuilds the three surfaces when any input differs from the last call.
  // `thread_scroll` is clamped to what the open thread allows.
  void rebuild(CommentsInputs inputs, domain::layout::Measure& measure, const Resources& resources);
  // Focuses the reply field and places its caret (a character index) and
  // selection (byte offsets).
  void reply_editing(const std::string& reply, std::size_t caret_chars, std::size_t selection_start,
                     std::size_t selection_end, bool editing, domain::layout::Measure& measure);
  // The tooltip for the popover at (x, y), or none.
  [[nodiscard]] std::optional<Target> tooltip_target(float x, float y, domain::layout::Measure& measure) const;

  WindowSurface pins;
  WindowSurface thread;
  WindowSurface list;
  std::optional<CommentsInputs> last;
  float list_scroll = 0.0F;
  float thread_scroll = 0.0F;
  float thread_scroll_limit = 0.0F;
  base::Vec2 popover_origin;
  base::Vec2 popover_size;
  IconCache icons;

 private:
  void build_list(const CommentsInputs& in);
  void build_thread(const CommentsInputs& in, const CommentThreadItem& item, domain::layout::Measure& measure,
                    const Resources& resources);
};

}  // namespace florn::ui
