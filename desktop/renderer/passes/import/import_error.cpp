/*
 * Turns each import failure into one sentence naming the asset by id, followed by the nested
 * error's message or the stored reason where there is one. The parse tests compare NotGltf's exact
 * wording.
 */
#include "renderer/passes/import/import_error.hpp"

#include "base/text/format.hpp"

namespace florn::renderer::import {

std::string ImportErrorCases::Asset::message() const {
  return fmt::format("the imported mesh `{}` could not be resolved: {}", id, error.message());
}

std::string ImportErrorCases::NotGltf::message() const {
  return fmt::format("the imported mesh `{}` is not a glTF file this can read: {}", id, reason);
}

std::string ImportErrorCases::NoSource::message() const {
  return fmt::format("no asset source is open, so the imported mesh `{}` cannot be resolved", id);
}

}  // namespace florn::renderer::import
