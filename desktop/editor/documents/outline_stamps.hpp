#pragma once
// `OutlineStamps`: keys for what is read from a scene's outline alone (its
// tree, and each node's name, visibility, lock and mask flags, kind and
// note), such as the layer rows and the mirrored comment replies. A scene's
// node stamp is renewed by every change, so it alone would make such a view
// stale on every move or paint change; `OutlineStamps` also remembers, for
// one scene, that its latest stamp came through steps that kept the outline
// from an earlier one, and answers that earlier stamp for both. A view keyed
// by it then stays valid across moves, paints and opacity changes without
// holding on to the nodes it was read from. A stamp names one content of
// its scene (copies share it only while equal), so what is remembered
// never turns false; it is only forgotten.

#include <cstdint>
#include <optional>

#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history_entry.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

// Whether applying `command` leaves the outline of every scene as it was:
// true only for the commands that set a node's transform, size, opacity,
// blend mode, effects, fill, strokes, corner radius or clipping, and for
// batches of them.
[[nodiscard]] bool keeps_outline(const domain::command::Command& command);
// The same for a history entry: a reversing command as above, or a batch
// of such entries.
[[nodiscard]] bool keeps_outline(const domain::command::HistoryEntry& entry);

class OutlineStamps {
 public:
  // What `before` noted ahead of a step: the open scene and its key then,
  // when the step keeps outlines.
  struct Step {
    std::optional<domain::SceneId> scene;
    std::uint64_t key = 0;
  };

  // The key of `scene`'s outline as it is now. Two equal keys of one scene
  // mean the same outline (its root aside, which callers compare).
  [[nodiscard]] std::uint64_t of(const domain::Scene& scene) const;

  // Notes the open scene's key ahead of a step; `keeps` tells whether every
  // change the step makes keeps outlines (`keeps_outline`).
  [[nodiscard]] Step before(const domain::Document& document, const std::optional<domain::SceneId>& open,
                            bool keeps) const;
  // After the step `before` noted: the scene's key stays what it was.
  // Nothing changes for a step that did not keep outlines or a scene that
  // is gone.
  void after(const domain::Document& document, const Step& step);

  // Remembers the key of `scene` as it is now apart from the steps, for a
  // copy of the document taken now and put back later (a gesture's, whose
  // previews are steps of their own).
  void hold(const domain::Scene& scene);

 private:
  // `scene` stamped `stamp` has the outline first read under `key`.
  struct Known {
    domain::SceneId scene;
    std::uint64_t stamp = 0;
    std::uint64_t key = 0;
  };
  // The latest step's and the held one.
  std::optional<Known> stepped_;
  std::optional<Known> held_;
};

}  // namespace florn::renderer::window
