#pragma once
// Tests only: the checkout the test program was built from, where tests
// find their fixtures, scripts and recorded answers.

#include <string>

namespace florn::base_testing {

// FLORN_SOURCE_DIR when it is set and not empty (ctest sets it), else the
// checkout's folder as the build knew it, so that a test program run by
// hand reads the same files as under ctest.
[[nodiscard]] std::string checkout_folder();

}  // namespace florn::base_testing
