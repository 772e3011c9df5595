#pragma once
// A real document store and recovery journal for the window's storage
// tests: one approved root "Projects" and a recovery folder in a scratch
// folder, small documents, abandoned recovery states left by sessions that
// ended without releasing, and the events a proxy without a loop collects.

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_id.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/events/user_event.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::renderer::window::testing {

using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using application::recovery::RecoveryId;

inline RecoveryId session_id(int n) {
  return *RecoveryId::from_str(fmt::format("0190a000-0000-7000-8000-{:012}", n));
}

// A document named `name` with one 2D scene.
inline domain::Document small_document(const std::string& name) {
  domain::Document base = domain::Document::untitled();
  base.add_scene(domain::Scene::new_with_root("Scene 1", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  return domain::Document(base.id(), base.schema_version(), name, base.scenes(), base.styles(), base.pixel_grid(),
                          base.snap_to_pixel(), base.themes(), base.active_theme_name(), base.libraries());
}

// The same document under another name (same id).
inline domain::Document renamed(const domain::Document& document, const std::string& name) {
  return domain::Document(document.id(), document.schema_version(), name, document.scenes(), document.styles(),
                          document.pixel_grid(), document.snap_to_pixel(), document.themes(),
                          document.active_theme_name(), document.libraries());
}

class StoreFixture {
 public:
  StoreFixture() {
    std::filesystem::create_directories(root());
    auto opened = infrastructure::storage::ScopedPackageStore::open({root()});
    EXPECT_TRUE(opened) << opened.error().message();
    store_ = *opened;
  }

  std::filesystem::path root() const { return scratch_.path() / "Projects"; }
  std::filesystem::path recovery_folder() const { return scratch_.path() / "recovery"; }
  const infrastructure::storage::testing::ScratchFolder& scratch() const { return scratch_; }
  const std::shared_ptr<infrastructure::storage::ScopedPackageStore>& store() const { return store_; }
  static PackageLocator at(std::string relative) { return PackageLocator{*ProjectRootId::from_value(1), std::move(relative)}; }

  void save(const std::string& relative, const domain::Document& document) const {
    auto saved = store_->save(at(relative), document, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
  }
  // Moves the modification time of a directory package's "document.json".
  void touch(const std::string& relative, std::chrono::system_clock::time_point when) const {
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const timespec stamp{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
    const timespec times[2] = {stamp, stamp};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root() / relative / "document.json").c_str(), times, 0), 0);
  }
  // Names of staging folders left in the root.
  std::vector<std::string> staging_left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".florn-save-stage-")) names.push_back(name);
    }
    return names;
  }

  // The journal of session `n` of this process.
  std::shared_ptr<infrastructure::recovery::FileRecoveryStore> journal(int n) const {
    auto opened = infrastructure::recovery::FileRecoveryStore::open_as(recovery_folder(), session_id(n));
    EXPECT_TRUE(opened) << opened.error().message();
    return opened ? *opened : nullptr;
  }
  // Leaves session `n`'s state for `document` behind as if its editor had
  // crashed: recorded, never released, lock let go.
  void abandon(int n, const domain::Document& document, std::optional<PackageLocator> locator = std::nullopt,
               std::optional<std::string> origin = std::nullopt) const {
    auto crashed = journal(n);
    ASSERT_TRUE(crashed);
    auto recorded = crashed->record_with_origin(document, locator, nullptr, origin);
    ASSERT_TRUE(recorded) << recorded.error().message();
  }

 private:
  infrastructure::storage::testing::ScratchFolder scratch_;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store_;
};

// A proxy whose events are collected instead of delivered to a loop.
class CollectedEvents {
 public:
  CollectedEvents() : queue_(std::make_shared<shell::UserQueue<UserEvent>>()) { queue_->wake = [] {}; }

  EventProxy proxy() const { return EventProxy{queue_}; }
  // Ends the loop: later sends come back to their sender.
  void end() {
    std::lock_guard lock(queue_->mutex);
    queue_->ended = true;
  }
  // Waits up to `limit` for the next event.
  std::optional<UserEvent> next(std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(queue_->mutex);
        if (!queue_->events.empty()) {
          UserEvent event = std::move(queue_->events.front());
          queue_->events.pop_front();
          return event;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<shell::UserQueue<UserEvent>> queue_;
};

}  // namespace florn::renderer::window::testing
