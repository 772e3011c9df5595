// Layer reorder on `ProtocolEdits`: the rule lives in reorder/; here it is
// served the open document, its selection and its history.

#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/reorder/reorder.hpp"
#include "editor/screens/playback.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

// ---------------------------------------------------------------- reorder

void EditVerbs::reorder_selection(std::uint8_t direction) {
  if (direction > 3) return;
  if (session_.gesture() || playback_.running || !session_.open_scene()) return;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr) return;
  std::vector<domain::command::Command> moves =
      reorder::reorder_moves(*scene, session_.selection(), static_cast<reorder::Direction>(direction));
  if (moves.empty()) return;
  // apply_command refreshes what derives from the document on success.
  auto applied = document_.apply_command(domain::command::Batch(std::move(moves)));
  if (!applied) spdlog::warn("selection reorder refused error={}", applied.error().message());
}

}  // namespace florn::renderer::window
