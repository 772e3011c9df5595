/*
 * Exercises both combinators with an in-memory source that can hold bytes or a prepared refusal
 * for an id. Its call counter lets the tests prove not only which answer came back but also which
 * sources were asked. The double implements the workspace interface, so the same class can stand
 * in either position of both combinators.
 */
#include "application/assets/layered_asset_source.hpp"

#include <atomic>
#include <map>

#include <gtest/gtest.h>

namespace florn::application::assets {
namespace FLORN_UNIT {

using domain::AssetId;

// An in-memory source: the package stores it stands for live in storage.
// Each id answers with bytes or with a fixed refusal; calls are counted.
class MemorySource final : public AssetWorkspace {
 public:
  explicit MemorySource(std::string name) : name_(std::move(name)) {}

  // Files the bytes under the id of their own content; a later put or refusal for the same id
  // replaces the earlier answer.
  void put(const Bytes& bytes) { answers_.insert_or_assign(AssetId::from_content(bytes), bytes); }
  void refuse(const AssetId& id, AssetError error) { answers_.insert_or_assign(id, std::move(error)); }
  int calls() const { return calls_; }

  std::string debug_description() const override { return fmt::format("MemorySource({})", name_); }
  // Goes through the bounded read so that either kind of load counts as exactly one call.
  base::Result<Bytes, AssetError> load(const AssetId& id) const override { return load_bounded(id, 536870912); }
  base::Result<Bytes, AssetError> load_bounded(const AssetId& id, std::uint64_t limit) const override {
    ++calls_;
    const auto it = answers_.find(id);
    if (it == answers_.end()) return std::unexpected(AssetError::Missing{id});
    // A prepared refusal is returned before the size check, so it comes back unchanged whatever
    // limit was passed.
    if (const auto* error = std::get_if<AssetError>(&it->second)) return std::unexpected(*error);
    const Bytes& bytes = std::get<Bytes>(it->second);
    // A size equal to the limit is still accepted.
    if (bytes.size() > limit) return std::unexpected(AssetError::TooLarge{id, limit});
    return bytes;
  }
  // Answers the id without storing anything; tests fill the source with put instead.
  base::Result<AssetId, AssetWorkspaceError> insert(std::span<const std::uint8_t> bytes) const override {
    return AssetId::from_content(bytes);
  }

 private:
  std::string name_;
  std::map<AssetId, std::variant<Bytes, AssetError>> answers_;
  // Mutable because the loads that count are const, and atomic so that counting stays correct if
  // threads share the source.
  mutable std::atomic<int> calls_ = 0;
};

const Bytes kGood = {1, 2, 3, 4};
// Must stay below the bytes it is computed from, since globals in one file are initialised in
// order of definition.
const AssetId kId = AssetId::from_content(kGood);

TEST(LayeredAssetSource, FirstSourceAnswersUnlessTheAssetIsMissing) {
  auto first = std::make_shared<MemorySource>("first");
  auto second = std::make_shared<MemorySource>("second");
  second->put(kGood);
  const LayeredAssetSource layered(first, second);
  EXPECT_EQ(layered.load(kId), kGood);
  first->put(kGood);
  // The first load fell through to the second source, so this is 1; the next load must leave it
  // there.
  const int before = second->calls();
  EXPECT_EQ(layered.load(kId), kGood);
  EXPECT_EQ(second->calls(), before);
}

TEST(LayeredAssetSource, OtherRefusalsOfTheFirstSourceAreFinal) {
  // One example of each refusal other than a missing asset.
  const AssetError refusals[] = {
      AssetError::Read{kId, "Permission denied"},
      AssetError::TooLarge{kId, 2},
      AssetError::Mismatch{kId, AssetId::from_content(Bytes{9})},
  };
  for (const AssetError& refusal : refusals) {
    SCOPED_TRACE(refusal.message());
    auto first = std::make_shared<MemorySource>("first");
    auto second = std::make_shared<MemorySource>("second");
    first->refuse(kId, refusal);
    // The second source holds a good copy, so a wrong fallthrough would succeed and be noticed.
    // Fresh sources in each pass keep the expected call count at 0.
    second->put(kGood);
    const LayeredAssetSource layered(first, second);
    EXPECT_EQ(layered.load(kId), std::unexpected(refusal));
    EXPECT_EQ(second->calls(), 0);
  }
}

TEST(LayeredAssetSource, MissingEverywhereAndBoundedReads) {
  auto first = std::make_shared<MemorySource>("first");
  auto second = std::make_shared<MemorySource>("second");
  EXPECT_EQ(LayeredAssetSource(first, second).load(kId), std::unexpected(AssetError(AssetError::Missing{kId})));
  // Without a fallback the combinator itself has to produce the refusal.
  EXPECT_EQ(LayeredAssetSource(first, nullptr).load_bounded(kId, 10),
            std::unexpected(AssetError(AssetError::Missing{kId})));
  second->put(kGood);
  const LayeredAssetSource layered(first, second);
  // The asset has four bytes: limit 4 lets it through from the second source, limit 3 refuses it.
  EXPECT_EQ(layered.load_bounded(kId, 4), kGood);
  EXPECT_EQ(layered.load_bounded(kId, 3), std::unexpected(AssetError(AssetError::TooLarge{kId, 3})));
  first->put(kGood);
  // Now the first source holds the asset too, and its size refusal ends the lookup.
  EXPECT_EQ(layered.load_bounded(kId, 3), std::unexpected(AssetError(AssetError::TooLarge{kId, 3})));
}

TEST(LayeredAssetSource, NestedLayersAskTheNewestFirst) {
  auto oldest = std::make_shared<MemorySource>("oldest");
  auto middle = std::make_shared<MemorySource>("middle");
  auto newest = std::make_shared<MemorySource>("newest");
  oldest->put(kGood);
  // The older pair becomes the fallback of the top layer, so the search runs newest, middle,
  // oldest, and each is asked once.
  const auto lower = std::make_shared<LayeredAssetSource>(middle, oldest);
  const LayeredAssetSource top(newest, lower);
  EXPECT_EQ(top.load(kId), kGood);
  EXPECT_EQ(newest->calls(), 1);
  EXPECT_EQ(middle->calls(), 1);
  EXPECT_EQ(oldest->calls(), 1);
  EXPECT_EQ(top.debug_description(),
            "LayeredAssetSource { primary: MemorySource(newest), fallback: Some(LayeredAssetSource { primary: "
            "MemorySource(middle), fallback: Some(MemorySource(oldest)) }) }");
  EXPECT_EQ(LayeredAssetSource(newest, nullptr).debug_description(),
            "LayeredAssetSource { primary: MemorySource(newest), fallback: None }");
}

TEST(CompositeAssetSource, WorkspaceFirstThenPackage) {
  auto workspace = std::make_shared<MemorySource>("workspace");
  auto package = std::make_shared<MemorySource>("package");
  package->put(kGood);
  const CompositeAssetSource composite(workspace, package);
  EXPECT_EQ(composite.load(kId), kGood);
  // The package still holds the bytes, yet the workspace's read failure must win.
  workspace->refuse(kId, AssetError::Read{kId, "gone"});
  EXPECT_EQ(composite.load_bounded(kId, 100), std::unexpected(AssetError(AssetError::Read{kId, "gone"})));
  EXPECT_EQ(CompositeAssetSource(std::make_shared<MemorySource>("w"), nullptr).load(kId),
            std::unexpected(AssetError(AssetError::Missing{kId})));
  EXPECT_EQ(CompositeAssetSource(workspace, nullptr).debug_description(),
            "CompositeAssetSource { workspace: MemorySource(workspace), package: None }");
}

}  // namespace
}  // namespace florn::application::assets
