#pragma once

// A file recovery store in a temporary folder of its own, removed with it,
// and the document it records.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "domain/document/document.hpp"
#include "grouped_document.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"

namespace florn::bench {

struct RecoveryStoreFixture {
  std::filesystem::path folder;
  domain::Document document;
  std::shared_ptr<infrastructure::recovery::FileRecoveryStore> store;

  // `tag` names the temporary folder; `nodes` grouped frames are recorded.
  RecoveryStoreFixture(std::string_view tag, std::size_t nodes) : document(grouped_frames_document(nodes)) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    store = *infrastructure::recovery::FileRecoveryStore::open_as(
        folder / "recovery", application::recovery::RecoveryId(base::Uuid{{1, 2, 3, 4, 5, 6, 0x70, 8, 0x80}}));
  }
  ~RecoveryStoreFixture() {
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  RecoveryStoreFixture(const RecoveryStoreFixture&) = delete;
  RecoveryStoreFixture& operator=(const RecoveryStoreFixture&) = delete;
};

}  // namespace florn::bench
