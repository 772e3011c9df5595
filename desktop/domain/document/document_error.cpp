/*
 * Turns each refusal into one line of text, built only from the fields its struct carries, so a
 * message can be made without the document at hand. Theme and style names go through
 * `quoted_debug`, while ids are either formatted directly or through `debug()`, depending on the
 * message. A wrapped scene edit error passes its own text through.
 */
#include "domain/document/document_error.hpp"

#include <string>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::domain {

std::string DocumentErrorCases::ScaleRefused::message() const {
  return fmt::format("scale_nodes: {}", text);
}

std::string DocumentErrorCases::InvalidTheme::message() const {
  // The text is fixed because the struct has no fields; `set_themes` returns it both for too many
  // themes and for a repeated name.
  return "invalid theme: check version, names, unique style names, kinds, values and limits";
}

std::string DocumentErrorCases::InvalidLibrary::message() const {
  return fmt::format("invalid library: {}", text);
}

std::string DocumentErrorCases::UnknownTheme::message() const {
  return fmt::format("theme {} is not in this document", base::quoted_debug(name));
}

std::string DocumentErrorCases::ThemeNeedsRaster::message() const {
  return fmt::format(
      "theme style {} needs an image asset; portable themes cannot carry raster assets",
      base::quoted_debug(style_name));
}

std::string DocumentErrorCases::UnknownScene::message() const {
  return fmt::format("scene {} is not in this document", scene.debug());
}

std::string DocumentErrorCases::DuplicateScene::message() const {
  return fmt::format("scene {} is already in this document", scene.debug());
}

std::string DocumentErrorCases::SceneIndexOutOfBounds::message() const {
  // `count` is the list's size when refused, and an index equal to it is valid: index 4 with 3
  // scenes prints "index 4 is out of bounds for 3 scene(s)".
  return fmt::format("scene insertion index {} is out of bounds for {} scene(s)", index, count);
}

std::string DocumentErrorCases::SceneInUse::message() const {
  return fmt::format("scene {} is still used by {} node(s) and cannot be deleted", scene.debug(),
                     count);
}

std::string DocumentErrorCases::InstanceCycle::message() const {
  // The instanced scene is printed first although `host` is the first field; keep the argument
  // order in step with the sentence.
  return fmt::format("instancing scene {} inside {} would create a cycle", instanced.debug(),
                     host.debug());
}

std::string DocumentErrorCases::UnsupportedSchemaVersion::message() const {
  // Both numbers come from the error itself, so the text follows what the caller stored: found 9
  // and supported 8 print in that order.
  return fmt::format("document schema version {} is not supported (this build writes {})",
                     found, supported);
}

std::string DocumentErrorCases::MissingInteractionTarget::message() const {
  return fmt::format("an interaction on node {} targets {}, which is not in this document", node,
                     target.debug());
}

std::string DocumentErrorCases::ScrollTargetOutsideScene::message() const {
  return fmt::format("an interaction on node {} scrolls to {}, which is not in scene {}", node,
                     target, scene);
}

std::string DocumentErrorCases::InvalidInteractionTarget::message() const {
  // `target` is declared before `node` but printed after it, and `reason` ends the sentence, so it
  // should read as a clause after a colon.
  return fmt::format("an interaction on node {} cannot target {}: {}", node, target.debug(),
                     reason);
}

std::string DocumentErrorCases::UnknownStyle::message() const {
  return fmt::format("style {} is not in this document", style.debug());
}

std::string DocumentErrorCases::DuplicateStyle::message() const {
  return fmt::format("style {} is already in this document", style.debug());
}

std::string DocumentErrorCases::TooManyStyles::message() const {
  return fmt::format("this document already holds the {} styles it may", limit);
}

std::string DocumentErrorCases::StyleInUse::message() const {
  return fmt::format("style {} is still named by {} node(s) and cannot be deleted",
                     style.debug(), count);
}

std::string DocumentErrorCases::StyleKindMismatch::message() const {
  // Prints `held` before `wanted`, the reverse of their declaration. Both have the same type, so
  // swapping them would compile and silently turn the meaning round.
  return fmt::format("style {} holds {} and cannot answer for {}", style.debug(),
                     style_kind_name(held), style_kind_name(wanted));
}

// Adds no prefix, so a refused scene edit reads the same whether it was run directly or inside a
// document operation.
std::string DocumentErrorCases::Scene::message() const { return error.message(); }

}  // namespace florn::domain
