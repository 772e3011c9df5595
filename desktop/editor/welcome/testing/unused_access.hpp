/*
 * Implements the access interface without any storage behind it: apart from the description, a
 * call gets either the fixed error "unused" or, for `open`, an end to the process.
 */
#pragma once
// `UnusedAccess`: a welcome access no job reaches, for screens whose jobs
// stay in the queue.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "application/welcome/welcome_access.hpp"

namespace florn::renderer::window {

class UnusedAccess final : public application::welcome::WelcomeAccess {
 public:
  std::string debug_description() const override { return "unused"; }
  base::Result<std::vector<application::welcome::RecentProject>, std::string> recents() const override {
    return std::unexpected(std::string("unused"));
  }
  base::Result<application::documents::ProjectRoot, std::string> grant(const std::filesystem::path&) const override {
    return std::unexpected(std::string("unused"));
  }
  // The error type here is `DocumentStoreError` rather than a string, and no value of it is built:
  // a test that gets this far stops at once instead of going on with an error result.
  base::Result<application::welcome::OpenedProject, application::documents::DocumentStoreError> open(
      const std::filesystem::path&) const override {
    std::abort();
  }
  base::Result<application::welcome::OpenedProject, std::string> create(const std::filesystem::path&,
                                                                      std::string_view) const override {
    return std::unexpected(std::string("unused"));
  }
};

}  // namespace florn::renderer::window
