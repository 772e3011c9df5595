#pragma once
// The image asset store of an open project (`ImageAssets`: per asset, not
// loaded, loading, ready on the GPU or failed and why; the chain of sources
// images load from) and the two jobs the image worker thread runs for it:
// `execute_load` (bytes to pixels) and `execute_import` (a file to a stored
// asset). Start with `ImageAssets`, then the jobs in image_worker.hpp.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "application/assets/asset_error.hpp"
#include "application/assets/asset_source.hpp"
#include "application/documents/project_root_id.hpp"
#include "application/raster/decoded_image.hpp"
#include "application/raster/image_asset_error.hpp"
#include "application/raster/image_decode_error.hpp"
#include "application/raster/png_decoder.hpp"
#include "base/error/error_family.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::renderer::image_assets {

using application::images::DecodedImage;
using application::images::ImageAssetError;

// Every decoded image is straight-alpha sRGB RGBA8.
enum class PixelFormat : std::uint8_t { Rgba8SrgbStraightAlpha };

struct ImageMetadata {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t decoded_bytes = 0;  // 4 a pixel
  PixelFormat pixel_format = PixelFormat::Rgba8SrgbStraightAlpha;

  // The metadata of a decoded image.
  [[nodiscard]] static ImageMetadata of(const DecodedImage& image);
  friend bool operator==(const ImageMetadata&, const ImageMetadata&) = default;
};

struct ImageAssetStatus {
  struct Unloaded {
    friend bool operator==(const Unloaded&, const Unloaded&) = default;
  };
  struct Loading {
    friend bool operator==(const Loading&, const Loading&) = default;
  };
  struct Ready {
    ImageMetadata metadata;
    friend bool operator==(const Ready&, const Ready&) = default;
  };
  struct Error {
    ImageAssetError error;
    friend bool operator==(const Error&, const Error&) = default;
  };
  using Kind = std::variant<Unloaded, Loading, Ready, Error>;
  Kind kind;

  friend bool operator==(const ImageAssetStatus&, const ImageAssetStatus&) = default;
};

struct ImageImportErrorCases {
  struct Read {
    application::assets::AssetImportError error;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  struct Decode {
    application::images::ImageDecodeError error;
    std::string message() const;
    bool operator==(const Decode&) const = default;
  };
  struct Store {
    application::assets::AssetWorkspaceError error;
    std::string message() const;
    bool operator==(const Store&) const = default;
  };
  // `named`: the digest of the bytes; `returned`: what the workspace answered.
  struct IdentityMismatch {
    domain::AssetId named;
    domain::AssetId returned;
    std::string message() const;
    bool operator==(const IdentityMismatch&) const = default;
  };
  struct WorkerPanicked {
    std::string message() const;
    bool operator==(const WorkerPanicked&) const = default;
  };
  using Variant = std::variant<Read, Decode, Store, IdentityMismatch, WorkerPanicked>;
};

class ImageImportError : public base::ErrorVariant<ImageImportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The project an import was started in; only whole-value equality counts.
struct ProjectContext {
  std::array<std::uint8_t, 32> identity{};
  std::uint64_t value = 0;

  friend bool operator==(const ProjectContext&, const ProjectContext&) = default;
};

// The largest encoded image either job reads (32 MiB).
inline constexpr std::uint64_t image_read_limit = 33554432;

struct LoadJob {
  std::shared_ptr<const application::assets::AssetSource> loader;
  std::uint64_t generation = 0;
  domain::AssetId id;
};

struct LoadOutcome {
  std::uint64_t generation = 0;
  domain::AssetId id;
  std::expected<DecodedImage, ImageAssetError> image;
};

struct ImportJob {
  application::documents::ProjectRootId root;
  std::string relative;  // the file, relative to the approved root
  std::shared_ptr<const application::assets::AssetWorkspace> workspace;
  ProjectContext context;
  std::uint64_t generation = 0;
};

struct ImportedImage {
  std::string name;
  DecodedImage image;
  domain::AssetId id;
  ImageMetadata metadata;
};

struct ImportOutcome {
  ProjectContext context;
  std::uint64_t generation = 0;
  std::expected<ImportedImage, ImageImportError> imported;
};

// An import outcome from another project or generation, dropped unread.
struct Stale {
  ProjectContext context;
  std::uint64_t generation = 0;
};

using AdmittedImport = std::variant<ImportOutcome, Stale>;

// Loads and decodes one asset. Runs on the image worker thread.
[[nodiscard]] LoadOutcome execute_load(LoadJob job, const application::images::PngDecoder& decoder);
// Reads, decodes and stores one file to import. Runs on the image worker thread.
[[nodiscard]] ImportOutcome execute_import(ImportJob job, const application::assets::AssetImportSource& source,
                                           const application::images::PngDecoder& decoder);

// Main-thread state; no locks.
class ImageAssets {
 public:
  using SourcePtr = std::shared_ptr<const application::assets::AssetSource>;

  [[nodiscard]] static ImageAssets new_at(std::uint64_t generation, SourcePtr source, SourcePtr committed);

  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  // The source first, then the committed chain; load jobs take a share.
  [[nodiscard]] const SourcePtr& loader() const { return loader_; }
  [[nodiscard]] const SourcePtr& committed() const { return committed_; }
  // `Unloaded` for an id without entry.
  [[nodiscard]] ImageAssetStatus status(const domain::AssetId& id) const;
  // Whether some asset is `Loading`.
  [[nodiscard]] bool loading() const;

  // Switches to other sources: the next generation, every status dropped.
  std::uint64_t rotate(SourcePtr source, SourcePtr committed);
  // Puts a package committed by a save in front of the committed chain.
  void prepend_committed_package(SourcePtr package);
  void mark_loading(const domain::AssetId& id);
  void mark_ready(const domain::AssetId& id, ImageMetadata metadata);
  void mark_error(const domain::AssetId& id, ImageAssetError error);
  // The asset reads `Unloaded` again; nothing for an absent entry.
  void unload(const domain::AssetId& id);
  // `Stale` for another project or generation (the store untouched); else
  // a good import marks its asset `Ready` and the outcome comes back.
  [[nodiscard]] AdmittedImport admit_import(const ProjectContext& expected, ImportOutcome outcome);

 private:
  void rebuild_loader();

  std::uint64_t generation_ = 0;
  SourcePtr source_;
  SourcePtr committed_;
  SourcePtr loader_;
  std::map<domain::AssetId, ImageAssetStatus> statuses_;
};

}  // namespace florn::renderer::image_assets
