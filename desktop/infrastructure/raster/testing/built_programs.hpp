#pragma once
// Where the build put the programs the raster tests run. The paths name the
// build folder, so only this source's compile command carries them: every
// other test source compiles the same in any checkout and a clone in another
// folder finds it in the compiler cache.

namespace florn::infrastructure::raster_worker::testing {

// The raster worker executable.
const char* worker_program();
// The preloadable library that hands the worker blocks from a foreign heap.
const char* foreign_blocks_library();

}  // namespace florn::infrastructure::raster_worker::testing
