#pragma once
// `DocumentCache<Memo>`: a memo a document keeps beside its value, filled by
// callers that hold the document only for reading. Each cache has its own
// lock; it is never part of the document's value: copies start empty and
// equality ignores it.

#include <mutex>
#include <type_traits>
#include <utility>

namespace florn::domain {

template <typename Memo>
class DocumentCache {
 public:
  DocumentCache() = default;
  // A copy starts with an empty memo: what a memo holds is derived, never
  // state that a copy must carry.
  DocumentCache(const DocumentCache&) {}
  DocumentCache& operator=(const DocumentCache& other) {
    if (this != &other) clear();
    return *this;
  }
  ~DocumentCache() = default;

  // Runs `use` (Memo&) under this cache's lock and answers what it answers.
  // `use` must not reach for the same cache again.
  template <typename Use>
    requires std::invocable<Use, Memo&>
  decltype(auto) with(Use&& use) const {
    const std::lock_guard lock(mutex_);
    return std::forward<Use>(use)(memo_);
  }

  // Forgets everything the memo holds.
  void clear() const {
    const std::lock_guard lock(mutex_);
    memo_ = Memo{};
  }

 private:
  mutable std::mutex mutex_;
  mutable Memo memo_{};
};

}  // namespace florn::domain
