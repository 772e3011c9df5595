#pragma once
// `resolve`: lays out one whole scene from its root — natural sizes
// bottom-up, then sizes and positions top-down — into a new `Resolved`.
// Text is sized through `measure`. The scene is never changed and nothing
// fails: missing children are skipped and a broken tree (a cycle, a node
// listed twice) lays out each node once.

#include "domain/layout/measure.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout {

[[nodiscard]] Resolved resolve(const Scene& scene, Measure& measure);

}  // namespace florn::domain::layout
