#pragma once
// The debug description of a `Shaper`: its two counts, with the font system
// and the caches themselves hidden.

#include "base/text/description.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {

// "Shaper { cached_runs: N, shapes_performed: M, .. }" (expanded: the two
// members on their own lines, then "..").
void describe(base::Description& out, const Shaper& shaper);

}  // namespace florn::renderer::text
