#pragma once
// SVG import: `import_svg` turns the bytes of an SVG document (a safe subset:
// no entities, no outside references, no scripts, bounded size, elements,
// nesting, path items and coordinates) into scene nodes, and
// `ImportedSvg::placement` turns them into one undoable insertion batch.
// Pure: runs on the image-import worker; placement on the main thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "application/svg/svg_error.hpp"
#include "base/error/error.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"

namespace florn::application::svg {

struct SvgPlacement;

struct ImportedSvg {
  // Pre-order: every node after its parent, siblings in document order.
  // The first node is the root (the root `svg` group or the "SVG affine"
  // group around it) and carries the ignored features as import warnings.
  // Ids are provisional (the n-th node has the 128-bit value n), parent
  // links and children lists are filled in.
  std::vector<domain::Node> nodes;

  // One batch of insertions, in node order, with fresh ids: the root goes
  // under `parent` at `index`, named `name` and moved by (x, y); every
  // other node under its (new) parent after its earlier siblings. Changes
  // nothing; the caller checks that `parent` and `index` still hold.
  [[nodiscard]] SvgPlacement placement(const domain::SceneId& scene, const domain::NodeId& parent,
                                       std::uint64_t index, const std::string& name, float x, float y) const;
};

struct SvgPlacement {
  domain::command::Command command;
  domain::NodeId root;
};

// Refuses with one `SvgError`; nothing is partly imported.
[[nodiscard]] base::Result<ImportedSvg, SvgError> import_svg(std::span<const std::uint8_t> bytes);

}  // namespace florn::application::svg
