/*
 * Returns two program paths that are baked in as preprocessor macros.
 */
#include "app/testing/built_paths.hpp"

namespace florn::app::testing {

const char* florn_executable() { return FLORN_EXECUTABLE; }

const char* loopback_editor_executable() { return FLORN_LOOPBACK_EDITOR; }

}  // namespace florn::app::testing
