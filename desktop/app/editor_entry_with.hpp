#pragma once
// `run_editor_with`: the editor role with the provider client of the
// caller's choosing. `run_editor` passes the shipped client; a test program
// passes one that speaks to a loopback provider, so the whole editor runs
// against it while the shipped executable has no way to be redirected.

#include "app/agent/host.hpp"

namespace florn::app {

[[noreturn]] void run_editor_with(agent::ModelClientFactory model_clients);

}  // namespace florn::app
