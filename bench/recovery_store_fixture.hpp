#pragma once

// A file recovery store in a temporary folder of its own, removed with it,
// and the document it records.

#include <filesystem>
#include <memory>
#include <string_view>

#include "domain/document/document.hpp"
#include "grouped_document.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "temp_folder.hpp"

namespace florn::bench {

struct RecoveryStoreFixture {
  // First, so that the store lets go of its files before the folder goes.
  TempFolder folder;
  domain::Document document;
  std::shared_ptr<infrastructure::recovery::FileRecoveryStore> store;

  // `tag` names the temporary folder; `nodes` grouped frames are recorded.
  RecoveryStoreFixture(std::string_view tag, std::size_t nodes) : folder(tag), document(grouped_frames_document(nodes)) {
    store = *infrastructure::recovery::FileRecoveryStore::open_as(
        folder / "recovery", application::recovery::RecoveryId(base::Uuid{{1, 2, 3, 4, 5, 6, 0x70, 8, 0x80}}));
  }
};

}  // namespace florn::bench
