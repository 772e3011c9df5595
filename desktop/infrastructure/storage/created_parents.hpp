#pragma once
// `CreatedParents`: the directories a staged write created on its way to
// the directory it writes in, outermost first. Each entry holds an open
// handle of the directory its directory was made in, and that directory's
// name there. Dropping the list removes each directory as an empty
// directory, innermost first, through its entry's own handle (never by a
// path, never through a symbolic link), ignoring every failure; a directory
// that still holds anything stays. `keep` gives the directories up instead.

#include <string>
#include <vector>

#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

class CreatedParents {
 public:
  struct Entry {
    OwnedFd parent;
    std::string name;
  };

  CreatedParents() = default;
  CreatedParents(CreatedParents&&) noexcept = default;
  CreatedParents& operator=(CreatedParents&& other) noexcept;
  ~CreatedParents() { remove(); }

  // "CreatedParents([…])": each entry's handle number and name.
  std::string debug() const;
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  // Records a directory made inside the directory `parent` is a handle of.
  void push(OwnedFd parent, std::string name);
  // Leaves the directories on disk and closes the handles.
  void keep() { entries_.clear(); }
  // Removes the empty directories, innermost first, then closes the
  // handles, first to last; the list ends empty.
  void remove();

 private:
  std::vector<Entry> entries_;
};

}  // namespace florn::infrastructure::storage
