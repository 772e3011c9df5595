#include "domain/document/document_error.hpp"

#include <fmt/format.h>

#include <string>
#include <variant>

#include "base/text/quoted.hpp"

namespace florn::domain {
namespace {

template <class... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};

}  // namespace

std::string DocumentError::message() const {
  using base::quoted_debug;
  return std::visit(
      Overloaded{
          [](const ScaleRefused& e) { return fmt::format("scale_nodes: {}", e.text); },
          [](const InvalidTheme&) {
            return std::string(
                "invalid theme: check version, names, unique style names, kinds, values and "
                "limits");
          },
          [](const InvalidLibrary& e) { return fmt::format("invalid library: {}", e.text); },
          [](const UnknownTheme& e) {
            return fmt::format("theme {} is not in this document", quoted_debug(e.name));
          },
          [](const ThemeNeedsRaster& e) {
            return fmt::format(
                "theme style {} needs an image asset; portable themes cannot carry raster "
                "assets",
                quoted_debug(e.style_name));
          },
          [](const UnknownScene& e) {
            return fmt::format("scene {} is not in this document", e.scene.debug());
          },
          [](const DuplicateScene& e) {
            return fmt::format("scene {} is already in this document", e.scene.debug());
          },
          [](const SceneIndexOutOfBounds& e) {
            return fmt::format("scene insertion index {} is out of bounds for {} scene(s)", e.index,
                               e.count);
          },
          [](const SceneInUse& e) {
            return fmt::format("scene {} is still used by {} node(s) and cannot be deleted",
                               e.scene.debug(), e.count);
          },
          [](const InstanceCycle& e) {
            return fmt::format("instancing scene {} inside {} would create a cycle",
                               e.instanced.debug(), e.host.debug());
          },
          [](const UnsupportedSchemaVersion& e) {
            return fmt::format("document schema version {} is not supported (this build writes {})",
                               e.found, e.supported);
          },
          [](const MissingInteractionTarget& e) {
            return fmt::format(
                "an interaction on node {} targets {}, which is not in this document", e.node,
                e.target.debug());
          },
          [](const ScrollTargetOutsideScene& e) {
            return fmt::format("an interaction on node {} scrolls to {}, which is not in scene {}",
                               e.node, e.target, e.scene);
          },
          [](const InvalidInteractionTarget& e) {
            return fmt::format("an interaction on node {} cannot target {}: {}", e.node,
                               e.target.debug(), e.reason);
          },
          [](const UnknownStyle& e) {
            return fmt::format("style {} is not in this document", e.style.debug());
          },
          [](const DuplicateStyle& e) {
            return fmt::format("style {} is already in this document", e.style.debug());
          },
          [](const TooManyStyles& e) {
            return fmt::format("this document already holds the {} styles it may", e.limit);
          },
          [](const StyleInUse& e) {
            return fmt::format("style {} is still named by {} node(s) and cannot be deleted",
                               e.style.debug(), e.count);
          },
          [](const StyleKindMismatch& e) {
            return fmt::format("style {} holds {} and cannot answer for {}", e.style.debug(),
                               style_kind_name(e.held), style_kind_name(e.wanted));
          },
          [](const Scene& e) { return e.error.message(); },
      },
      value_);
}

}  // namespace florn::domain
