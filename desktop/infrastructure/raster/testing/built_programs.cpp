/*
 * Returns two paths fixed at compile time by macros, which must expand to C strings.
 */
#include "infrastructure/raster/testing/built_programs.hpp"

namespace florn::infrastructure::raster_worker::testing {

const char* worker_program() { return FLORN_RASTER_WORKER; }

const char* foreign_blocks_library() { return FLORN_RASTER_FOREIGN_BLOCKS; }

}  // namespace florn::infrastructure::raster_worker::testing
