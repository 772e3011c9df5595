#pragma once
// Where the build put the programs the process tests run. The paths name the checkout, so only this source's compile
// command carries them: every other test source compiles the same in any
// checkout and a clone in another folder finds it in the compiler cache.

namespace florn::app::testing {

// The built `Florn` executable.
const char* florn_executable();
// The test program that runs the whole editor against a loopback provider.
const char* loopback_editor_executable();

}  // namespace florn::app::testing
