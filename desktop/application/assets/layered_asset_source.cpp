/*
 * Implements both two-source combinators on one shared lookup, so their fallback rule cannot drift
 * apart. The public methods pass their first source by reference and their second as a raw pointer
 * that may be null; two thin helpers bind the id, and where needed the limit, into the call made
 * on each source.
 */
#include "application/assets/layered_asset_source.hpp"

#include "base/text/format.hpp"

namespace florn::application::assets {

namespace {

std::string describe(const AssetSource* source) {
  return source == nullptr ? std::string("None") : fmt::format("Some({})", source->debug_description());
}

// The one lookup both combinators share: `first`, and `second` only when
// `first` reports the asset missing.
template <typename Load>
base::Result<Bytes, AssetError> first_then_second(const AssetSource& first, const AssetSource* second,
                                                  const domain::AssetId& id, const Load& load) {
  // The callable runs at most twice, once per source, and on the caller's thread.
  auto bytes = load(first);
  // Success and every refusal except a missing asset leave here, so damaged or oversized data in
  // the first source is reported rather than hidden by the second.
  if (bytes || !bytes.error().template is<AssetError::Missing>()) return bytes;
  // The second answer is returned as it is, its refusals included.
  if (second != nullptr) return load(*second);
  // Reached only without a second source; the refusal is built anew from the requested id.
  return std::unexpected(AssetError::Missing{id});
}

base::Result<Bytes, AssetError> load_unbounded(const AssetSource& first, const AssetSource* second,
                                               const domain::AssetId& id) {
  return first_then_second(first, second, id, [&](const AssetSource& source) { return source.load(id); });
}

base::Result<Bytes, AssetError> load_with_limit(const AssetSource& first, const AssetSource* second,
                                                const domain::AssetId& id, std::uint64_t limit) {
  return first_then_second(first, second, id,
                           [&](const AssetSource& source) { return source.load_bounded(id, limit); });
}

}  // namespace

// ----------------------------------------------------- LayeredAssetSource

std::string LayeredAssetSource::debug_description() const {
  // Doubled braces print as single ones. Nested layers describe themselves recursively through the
  // fallback.
  return fmt::format("LayeredAssetSource {{ primary: {}, fallback: {} }}", primary_->debug_description(),
                     describe(fallback_.get()));
}

base::Result<Bytes, AssetError> LayeredAssetSource::load(const domain::AssetId& id) const {
  return load_unbounded(*primary_, fallback_.get(), id);
}

// The limit applies to each source separately: an asset too large in the primary is refused
// without asking the fallback.
base::Result<Bytes, AssetError> LayeredAssetSource::load_bounded(const domain::AssetId& id,
                                                                 std::uint64_t limit) const {
  return load_with_limit(*primary_, fallback_.get(), id, limit);
}

// --------------------------------------------------- CompositeAssetSource

std::string CompositeAssetSource::debug_description() const {
  return fmt::format("CompositeAssetSource {{ workspace: {}, package: {} }}", workspace_->debug_description(),
                     describe(package_.get()));
}

base::Result<Bytes, AssetError> CompositeAssetSource::load(const domain::AssetId& id) const {
  return load_unbounded(*workspace_, package_.get(), id);
}

base::Result<Bytes, AssetError> CompositeAssetSource::load_bounded(const domain::AssetId& id,
                                                                   std::uint64_t limit) const {
  return load_with_limit(*workspace_, package_.get(), id, limit);
}

}  // namespace florn::application::assets
