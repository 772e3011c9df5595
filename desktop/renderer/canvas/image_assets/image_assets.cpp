/*
 * Turns stored or imported PNG files into pixels and tracks the state of each asset.
 * `execute_load` and `execute_import` work only on their job and the services passed in, and
 * return an outcome stamped with the job's generation. `ImageAssets` holds the statuses and the
 * layered loader that load jobs share. `rotate` raises the generation, which lets `admit_import`
 * refuse an import begun before the switch. The jobs never touch the store, so its statuses change
 * only through its own methods.
 */
#include "renderer/canvas/image_assets/image_assets.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "application/assets/layered_asset_source.hpp"
#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::renderer::image_assets {

namespace images = application::images;
namespace assets = application::assets;

// ------------------------------------------------------------------ errors

std::string ImageImportErrorCases::Read::message() const { return "ImportPathNotApprovedOrUnavailable"; }

std::string ImageImportErrorCases::Decode::message() const {
  return fmt::format("could not decode the PNG source: {}", error.message());
}

std::string ImageImportErrorCases::Store::message() const {
  return fmt::format("could not store the original PNG bytes: {}", error.message());
}

std::string ImageImportErrorCases::IdentityMismatch::message() const {
  return fmt::format("workspace returned `{}` after storing bytes named by `{}`", returned, named);
}

std::string ImageImportErrorCases::WorkerPanicked::message() const { return "the raster import worker panicked"; }

// `decoded_bytes` is the size of the pixel buffer: a 2 by 3 image has 24 bytes.
ImageMetadata ImageMetadata::of(const DecodedImage& image) {
  return {image.width(), image.height(), static_cast<std::uint64_t>(image.rgba().size()),
          PixelFormat::Rgba8SrgbStraightAlpha};
}

// -------------------------------------------------------------------- jobs

namespace image_assets_detail {

// Each source error has its own lambda, so a case without a matching one stops the build instead
// of being lost.
ImageAssetError from_asset_error(const assets::AssetError& error) {
  return std::visit(
      base::Overloaded{
          [](const assets::AssetError::Missing&) -> ImageAssetError { return ImageAssetError::Missing{}; },
          [](const assets::AssetError::Read& read) -> ImageAssetError { return ImageAssetError::Read{read.detail}; },
          [](const assets::AssetError::TooLarge& large) -> ImageAssetError {
            // The source's limit counts bytes of the file before decoding, hence `EncodedBytes`.
            return ImageAssetError::Limit{images::DecodeResource::EncodedBytes, large.limit};
          },
          [](const assets::AssetError::Mismatch& mismatch) -> ImageAssetError {
            return ImageAssetError::Mismatch{mismatch.actual};
          },
      },
      error.variant());
}

ImageAssetError from_decode_error(const images::ImageDecodeError& error) {
  return std::visit(base::Overloaded{
                        [](const images::ImageDecodeError::Unsupported& e) -> ImageAssetError {
                          return ImageAssetError::Unsupported{e.reason};
                        },
                        [](const images::ImageDecodeError::Invalid& e) -> ImageAssetError {
                          return ImageAssetError::Invalid{e.reason};
                        },
                        [](const images::ImageDecodeError::Limit& e) -> ImageAssetError {
                          return ImageAssetError::Limit{e.resource, e.limit};
                        },
                    },
                    error.variant());
}

}  // namespace image_assets_detail

LoadOutcome execute_load(LoadJob job, const images::PngDecoder& decoder) {
  const std::shared_ptr<const assets::AssetSource> loader = std::move(job.loader);  // released on every path
  // `image` needs some value from the start; `Missing` is only a filler that each return below
  // replaces.
  LoadOutcome outcome{job.generation, job.id, std::unexpected(ImageAssetError{ImageAssetError::Missing{}})};
  auto bytes = loader->load_bounded(job.id, image_read_limit);
  if (!bytes) {
    outcome.image = std::unexpected(image_assets_detail::from_asset_error(bytes.error()));
    return outcome;
  }
  auto decoded = decoder.decode(*bytes);
  // Nothing below reads the encoded bytes. `clear` alone keeps the capacity, so `shrink_to_fit`
  // asks for the memory back, which can be up to 32 MiB.
  bytes->clear();
  bytes->shrink_to_fit();
  if (!decoded) {
    outcome.image = std::unexpected(image_assets_detail::from_decode_error(decoded.error()));
    return outcome;
  }
  outcome.image = std::move(*decoded);
  return outcome;
}

ImportOutcome execute_import(ImportJob job, const assets::AssetImportSource& source,
                             const images::PngDecoder& decoder) {
  // `WorkerPanicked` is the filler here, and each return below replaces it.
  ImportOutcome outcome{job.context, job.generation, std::unexpected(ImageImportError{ImageImportError::WorkerPanicked{}})};
  auto bytes = source.read_bounded(job.root, job.relative, image_read_limit);
  if (!bytes) {
    outcome.imported = std::unexpected(ImageImportError{ImageImportError::Read{bytes.error()}});
    return outcome;
  }
  // Only the last path component is kept: `shots/hero.png` gives `hero.png`, which the decoder
  // receives and the import carries as its name.
  const std::string name = std::filesystem::path(job.relative).filename().string();
  // Decoding comes before storing, so a file that is not a readable image never enters the
  // workspace.
  auto decoded = decoder.decode_named(*bytes, name);
  if (!decoded) {
    outcome.imported = std::unexpected(ImageImportError{ImageImportError::Decode{decoded.error()}});
    return outcome;
  }
  // The digest and the insert both need the full bytes, so they come before the clearing below.
  const domain::AssetId named = domain::AssetId::from_content(*bytes);
  const auto stored = job.workspace->insert(*bytes);
  bytes->clear();
  bytes->shrink_to_fit();
  if (!stored) {
    outcome.imported = std::unexpected(ImageImportError{ImageImportError::Store{stored.error()}});
    return outcome;
  }
  // The import succeeds only if the workspace names the bytes as the local digest does; otherwise
  // the id could refer to other content than the decoded pixels.
  if (*stored != named) {
    outcome.imported = std::unexpected(ImageImportError{ImageImportError::IdentityMismatch{named, *stored}});
    return outcome;
  }
  // Taken first, because the next statement moves the image out of `decoded`.
  const ImageMetadata metadata = ImageMetadata::of(*decoded);
  outcome.imported = ImportedImage{name, std::move(*decoded), named, metadata};
  return outcome;
}

// ------------------------------------------------------------------- store

ImageAssets ImageAssets::new_at(std::uint64_t generation, SourcePtr source, SourcePtr committed) {
  ImageAssets store;
  store.generation_ = generation;
  store.source_ = std::move(source);
  store.committed_ = std::move(committed);
  // Comes last, since the loader is built from the two sources set above.
  store.rebuild_loader();
  return store;
}

// Has to run after every change of `source_` or `committed_`. It makes a new object, so a job
// holding the earlier loader keeps the chain it started with.
void ImageAssets::rebuild_loader() { loader_ = std::make_shared<assets::LayeredAssetSource>(source_, committed_); }

ImageAssetStatus ImageAssets::status(const domain::AssetId& id) const {
  const auto found = statuses_.find(id);
  return found == statuses_.end() ? ImageAssetStatus{ImageAssetStatus::Unloaded{}} : found->second;
}

bool ImageAssets::loading() const {
  return std::ranges::any_of(statuses_, [](const auto& entry) {
    return std::holds_alternative<ImageAssetStatus::Loading>(entry.second.kind);
  });
}

// Jobs already running are not stopped; their number gives them away. An import started at
// generation 4 that returns after the switch to 5 comes out of `admit_import` as `Stale`.
std::uint64_t ImageAssets::rotate(SourcePtr source, SourcePtr committed) {
  ++generation_;
  source_ = std::move(source);
  committed_ = std::move(committed);
  rebuild_loader();
  statuses_.clear();
  return generation_;
}

void ImageAssets::prepend_committed_package(SourcePtr package) {
  // The old chain becomes the second layer of the new one, so packages A and then B give B, A and
  // the earlier chain. Generation and statuses stay as they are.
  committed_ = std::make_shared<assets::LayeredAssetSource>(std::move(package), committed_);
  rebuild_loader();
}

void ImageAssets::mark_loading(const domain::AssetId& id) {
  statuses_.insert_or_assign(id, ImageAssetStatus{ImageAssetStatus::Loading{}});
}

void ImageAssets::mark_ready(const domain::AssetId& id, ImageMetadata metadata) {
  statuses_.insert_or_assign(id, ImageAssetStatus{ImageAssetStatus::Ready{metadata}});
}

void ImageAssets::mark_error(const domain::AssetId& id, ImageAssetError error) {
  // Said once: a failed image is not tried again until its status changes.
  const auto found = statuses_.find(id);
  const ImageAssetStatus::Error* failed =
      found == statuses_.end() ? nullptr : std::get_if<ImageAssetStatus::Error>(&found->second.kind);
  // The same error twice in a row is logged once. After `mark_loading` or `unload` the entry is no
  // longer an error, so the next failure is logged again.
  if (failed == nullptr || failed->error != error) {
    spdlog::warn("image asset failed id={} reason={}", id, error.message());
  }
  // Must follow the check above: `failed` points into the entry replaced here, and `error` is
  // moved away.
  statuses_.insert_or_assign(id, ImageAssetStatus{ImageAssetStatus::Error{std::move(error)}});
}

void ImageAssets::unload(const domain::AssetId& id) { statuses_.erase(id); }

AdmittedImport ImageAssets::admit_import(const ProjectContext& expected, ImportOutcome outcome) {
  if (outcome.context != expected || outcome.generation != generation_) {
    return Stale{outcome.context, outcome.generation};
  }
  // A failed import has no asset id, so it changes no status. The store keeps only the metadata;
  // the pixels go back to the caller in the outcome.
  if (outcome.imported) mark_ready(outcome.imported->id, outcome.imported->metadata);
  return outcome;
}

}  // namespace florn::renderer::image_assets
