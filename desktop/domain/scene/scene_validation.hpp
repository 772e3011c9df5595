#pragma once
// Whole-scene validation: every reason one scene is unfit to be stored — a
// camera that cannot project, an unknown prototype device, a broken tree
// (missing root, orphans, children listed twice, parent links that
// disagree, cycles, unreachable nodes) and every node value outside what the
// setters accept. Used when a document is opened, saved or imported.

#include <vector>

#include "domain/scene/scene.hpp"
#include "domain/scene/validation_problem.hpp"

namespace florn::domain {

// `Scene::validation_problems` is defined with the checks in this file's
// source: every problem, in check order — the scene-wide checks, then each
// node in the container's order, then the tree as a whole. A broken
// container (cycles, repeated or missing children, very deep trees) is
// walked without recursion and each node is expanded once.

// The same as `scene.validation_problems()`.
[[nodiscard]] std::vector<ValidationProblem> validation_problems(const Scene& scene);

}  // namespace florn::domain
