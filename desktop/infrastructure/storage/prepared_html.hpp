#pragma once
// `PreparedHtml`: a staged HTML export, its files written into a hidden
// staging directory inside the directory that is to hold the export. It is
// ended once: given up by `abort` (or by being dropped), which removes the
// staging directory with everything in it and then the directories the
// preparation created. Removal works through the held directory handles
// only and never follows a symbolic link, so nothing planted in the staging
// directory reaches anything outside it.

#include <string>

#include "base/error/error.hpp"
#include "infrastructure/storage/created_parents.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

class PreparedHtml {
 public:
  // `parent` holds the directory named `staging`; `parents` lists the
  // directories created on the way to `parent`, outermost first.
  PreparedHtml(OwnedFd parent, std::string staging, std::string destination, CreatedParents parents)
      : parent_(std::move(parent)),
        staging_(std::move(staging)),
        destination_(std::move(destination)),
        parents_(std::move(parents)) {}
  PreparedHtml(PreparedHtml&&) noexcept = default;
  PreparedHtml& operator=(PreparedHtml&&) = delete;
  ~PreparedHtml() { give_up(); }

  const std::string& staging() const { return staging_; }
  const std::string& destination() const { return destination_; }

  // Publishes the staged folder as `destination`: the folder is created
  // exclusively (0700; an existing name is `AlreadyExists`) and every staged
  // entry moved into it. On failure the new folder is removed again. Either
  // way the staging folder goes; the created directories stay only after
  // success.
  [[nodiscard]] static base::Result<void, IoError> commit(PreparedHtml staged);

  // Removes the staging directory through `parent`, closes `parent`, then
  // removes the created directories that are empty, innermost first.
  // Reports nothing: whatever a failed removal leaves stays on disk.
  static void abort(PreparedHtml staged) { staged.give_up(); }

 private:
  void give_up();

  OwnedFd parent_;
  std::string staging_;
  std::string destination_;
  CreatedParents parents_;
};

}  // namespace florn::infrastructure::storage
