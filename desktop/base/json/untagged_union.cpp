/*
 * Gets hold of the content once, from memory or by buffering, then gives each alternative a new
 * reader over it.
 */
#include "base/json/untagged_union.hpp"

#include "base/json/tree_source.hpp"

namespace florn::json::internal {

Status read_untagged(Source& in, const std::string& refusal, std::size_t alternatives,
                     FunctionRef<Status(std::size_t, Source&)> attempt) {
  // Content already in memory is read in place; text is buffered once.
  const Value* content = in.in_memory();
  // Lives outside the branch because `content` may point into it during the loop.
  Buffered buffered;
  if (content != nullptr) {
    if (auto skipped = in.skip(); !skipped) return skipped;
  } else {
    auto taken = in.buffer();
    if (!taken) return std::unexpected(std::move(taken).error());
    buffered = std::move(*taken);
    content = &buffered.root();
  }
  for (std::size_t i = 0; i < alternatives; ++i) {
    // A new source each time, so a failed attempt's position does not carry over.
    TreeSource source = TreeSource::by_reference(*content, in.null_word());
    if (attempt(i, source)) return {};
  }
  return std::unexpected(in.locate(Error::custom(refusal)));
}

}  // namespace florn::json::internal
