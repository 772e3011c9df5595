#pragma once
// `tree_blocks_alive`: how many of the blocks that value trees are cut
// from (internal/tree_blocks.hpp) are taken from the heap and not yet given
// back, over every thread. What a test or benchmark watches to see that the
// trees it made and dropped gave back all they held.

#include <cstddef>

namespace florn::json {

// Each thread that made a tree keeps the block it fills, at most one.
std::size_t tree_blocks_alive() noexcept;

}  // namespace florn::json
