/*
 * Keeps open parent handles with the names of directories made in them, and removes those
 * directories again unless they were given up first.
 */
#include "infrastructure/storage/created_parents.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::infrastructure::storage {

CreatedParents& CreatedParents::operator=(CreatedParents&& other) noexcept {
  if (this != &other) {
    // The directories already listed here are removed first; overwriting the entries would only
    // close their handles and leave the directories on disk.
    remove();
    entries_ = std::move(other.entries_);
    other.entries_.clear();
  }
  return *this;
}

std::string CreatedParents::debug() const {
  std::string out = "CreatedParents([";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("CreatedParent {{ parent: {}, name: {} }}", entries_[i].parent.get(),
                       base::quoted_debug(entries_[i].name));
  }
  out += "])";
  return out;
}

void CreatedParents::push(OwnedFd parent, std::string name) {
  entries_.push_back(Entry{std::move(parent), std::move(name)});
}

// For a/b/c the list runs a, b, c. Going backwards empties b before its own turn comes.
void CreatedParents::remove() {
  // AT_REMOVEDIR removes only an empty directory and never follows a link:
  // a name that became a symbolic link fails and stays.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->parent.valid()) ::unlinkat(entry->parent.get(), entry->name.c_str(), AT_REMOVEDIR);
  }
  for (Entry& entry : entries_) entry.parent.reset();
  entries_.clear();
}

}  // namespace florn::infrastructure::storage
