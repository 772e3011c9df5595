/*
 * Ends a staged export, either by moving its entries into a newly made destination folder or by
 * removing it. commit owns its argument, so give_up runs from the destructor on every return and
 * clears the staging folder.
 */
#include "infrastructure/storage/prepared_html.hpp"

#include "infrastructure/storage/descriptor.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace florn::infrastructure::storage {

base::Result<void, IoError> PreparedHtml::commit(PreparedHtml staged) {
  const int parent = staged.parent_.get();
  // Kept outside the lambda below: when the name is already taken, the cleanup must not remove a
  // folder this call did not create.
  if (::mkdirat(parent, staged.destination_.c_str(), 0700) != 0) return std::unexpected(IoError::from_errno(errno));
  const auto moved = [&]() -> base::Result<void, IoError> {
    FLORN_TRY(auto target, open_folder_beneath(parent, staged.destination_));
    FLORN_TRY(auto source, open_folder_beneath(parent, staged.staging_));
    FLORN_TRY(auto names, list_folder(source.get()));
    for (const auto& name : names) {
      if (::renameat(source.get(), name.c_str(), target.get(), name.c_str()) != 0) {
        return std::unexpected(IoError::from_errno(errno));
      }
    }
    return full_sync(target.get());
  }();
  if (!moved) {
    remove_tree_at(parent, staged.destination_);
    return moved;
  }
  // Must come before the return, since the destructor's give_up would otherwise remove the created
  // directories.
  staged.parents_.keep();
  return {};
}

void PreparedHtml::give_up() {
  // After abort the destructor calls this again; the reset handle makes that second call skip the
  // removal.
  if (parent_.valid()) remove_tree_at(parent_.get(), staging_);
  parent_.reset();
  staging_.clear();
  destination_.clear();
  parents_.remove();
}

}  // namespace florn::infrastructure::storage
