// libFuzzer target for the recovery journal's reader: any bytes become the
// state file of an ended session, which the journal lists and reads as the
// editor does at every start. Nothing may crash, hang or leak; a state that
// reads was listed with the same summary, and its document journalled again
// (as the editor journals an adopted document) writes a state that reads
// back to an equal document.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <spdlog/spdlog.h>

#include "base/fuzz/fuzz_scratch.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/document_package.hpp"

namespace FLORN_UNIT {

using florn::application::recovery::RecoveryId;
using florn::infrastructure::recovery::FileRecoveryStore;

void require(bool condition) {
  if (!condition) std::abort();
}

const RecoveryId& ended_session() {
  static const RecoveryId id = *RecoveryId::from_str("01890000-0000-7000-8000-00000000000b");
  return id;
}

const RecoveryId& own_session() {
  static const RecoveryId id = *RecoveryId::from_str("01890000-0000-7000-8000-00000000000a");
  return id;
}

const FileRecoveryStore& journal() {
  static const std::shared_ptr<FileRecoveryStore> store = [] {
    // Every refused state is logged as skipped; millions of lines would
    // only slow the run.
    spdlog::set_level(spdlog::level::off);
    auto opened = FileRecoveryStore::open_as(florn::base::fuzz::fuzz_scratch_folder() / "recovery", own_session());
    require(opened.has_value());
    return *opened;
  }();
  return *store;
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const FileRecoveryStore& store = journal();
  std::ofstream(store.display_path() / (ended_session().to_string() + ".recovery.json"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto listed = store.abandoned();
  require(listed.has_value());
  require(listed->size() <= 1);
  auto read = store.read(ended_session());
  if (!read) {
    require(!read.error().message().empty());
    return 0;
  }
  require(listed->size() == 1 && listed->front() == read->summary);
  auto recorded = store.record(read->document, read->summary.locator);
  if (!recorded) {
    std::fprintf(stderr, "a state that read could not be journalled again: %s\n", recorded.error().message().c_str());
    std::abort();
  }
  auto state = store.read_state(own_session());
  require(state.has_value());
  auto again = florn::infrastructure::storage::decode_document_value(std::move(state->document), "again");
  if (!again) {
    std::fprintf(stderr, "a journalled state did not read back: %s\n", again.error().message().c_str());
    std::abort();
  }
  require(*again == read->document);
  return 0;
}
