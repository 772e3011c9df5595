// The control-surface edit executor: one node edit of the open scene as a
// subject and one scene command, or a finished reply. The property verbs map
// onto one command here; the verb families with their own rules are the
// `verbs::execute` overloads (internal/verb_families.hpp), and "copy",
// "paste", "duplicate" and "erase" apply their own command
// (clipboard_verbs.cpp).

#include <string>
#include <type_traits>
#include <variant>
#include <utility>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/export_settings.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using protocol::Edit;
using protocol::Reply;

// Answers verbs that should have been handled before they got here, and property verbs for which
// property_command has no branch.
constexpr char kUnreachable[] = "unreachable";
constexpr char kNotOneEdit[] = "a batch cannot be translated as one node edit";
constexpr char kBadExports[] =
    "a node carries at most {} export settings, each with a scale above zero and at most {}, and a suffix of at "
    "most {} characters that are legal in a file name";

// The verbs `apply_edit` handles itself.
template <typename V>
constexpr bool kOwnVerb =
    std::is_same_v<V, Edit::AttachLibrary> || std::is_same_v<V, Edit::DetachLibrary> ||
    std::is_same_v<V, Edit::NewScene> || std::is_same_v<V, Edit::EraseScene> ||
    std::is_same_v<V, Edit::RenameScene> || std::is_same_v<V, Edit::NewStyle> || std::is_same_v<V, Edit::SetStyle> ||
    std::is_same_v<V, Edit::RenameStyle> || std::is_same_v<V, Edit::EraseStyle> ||
    std::is_same_v<V, Edit::DocumentGrid> || std::is_same_v<V, Edit::AddInteraction> ||
    std::is_same_v<V, Edit::RemoveInteraction> || std::is_same_v<V, Edit::Undo> || std::is_same_v<V, Edit::Redo>;

// One property verb as its one command; the scene checks the value when the
// command is applied.
std::optional<cmd::Command> property_command(const domain::SceneId& scene, Edit::Variant& edit) {
  // The verb is visited by mutable reference and its larger values are moved into the command, so
  // the variant's payload must not be read again after this call.
  return std::visit(
      [&](auto& verb) -> std::optional<cmd::Command> {
        using V = std::decay_t<decltype(verb)>;
        if constexpr (std::is_same_v<V, Edit::Visible>) {
          return cmd::SetVisible{scene, verb.node, verb.visible};
        } else if constexpr (std::is_same_v<V, Edit::Locked>) {
          return cmd::SetLocked{scene, verb.node, verb.locked};
        } else if constexpr (std::is_same_v<V, Edit::Mask>) {
          return cmd::SetMask{scene, verb.node, verb.mask};
        } else if constexpr (std::is_same_v<V, Edit::Clips>) {
          return cmd::SetClipsContent{scene, verb.node, verb.clips};
        } else if constexpr (std::is_same_v<V, Edit::FrameScroll>) {
          return cmd::SetFrameScroll{scene, verb.node, verb.axis};
        } else if constexpr (std::is_same_v<V, Edit::Blend>) {
          return cmd::SetBlendMode{scene, verb.node, verb.mode};
        } else if constexpr (std::is_same_v<V, Edit::Retext>) {
          return cmd::SetText{scene, verb.node, std::move(verb.text)};
        } else if constexpr (std::is_same_v<V, Edit::NoteText>) {
          return cmd::SetNoteText{scene, verb.node, std::move(verb.text)};
        } else if constexpr (std::is_same_v<V, Edit::TextStyle>) {
          return cmd::SetTextStyle{scene, verb.node, std::move(verb.paragraph)};
        } else if constexpr (std::is_same_v<V, Edit::TextSpans>) {
          return cmd::SetTextSpans{scene, verb.node, std::move(verb.spans)};
        } else if constexpr (std::is_same_v<V, Edit::Fill>) {
          return cmd::SetFillColors{scene, verb.node, std::move(verb.colours)};
        } else if constexpr (std::is_same_v<V, Edit::Paints>) {
          return cmd::SetFill{scene, verb.node, std::move(verb.paints)};
        } else if constexpr (std::is_same_v<V, Edit::Stroke>) {
          // An unset stroke leaves the list empty, so the command replaces the node's strokes with
          // none.
          std::vector<domain::Stroke> strokes;
          if (verb.stroke) {
            Edit::ColourStroke& given = *verb.stroke;
            domain::Stroke stroke;
            // The colours become paints stacked in one stroke, not one stroke each: two colours
            // with width 3 give a single stroke of width 3 with two paints. Paint::one returns a
            // list, hence the front().
            for (const domain::Rgba& colour : given.colours) stroke.paints.push_back(domain::Paint::one(colour).front());
            stroke.width = given.width;
            stroke.alignment = given.alignment;
            stroke.cap = given.cap;
            stroke.join = given.join;
            stroke.miter_limit = given.miter_limit;
            stroke.dashes = std::move(given.dashes);
            stroke.dash_offset = given.dash_offset;
            strokes.push_back(std::move(stroke));
          }
          return cmd::SetStrokes{scene, verb.node, std::move(strokes)};
        } else if constexpr (std::is_same_v<V, Edit::StrokePaints>) {
          // This form already carries a complete stroke, so it is only wrapped into a list of one,
          // or of none when unset.
          std::vector<domain::Stroke> strokes;
          if (verb.stroke) strokes.push_back(std::move(*verb.stroke));
          return cmd::SetStrokes{scene, verb.node, std::move(strokes)};
        } else if constexpr (std::is_same_v<V, Edit::Strokes>) {
          return cmd::SetStrokes{scene, verb.node, std::move(verb.strokes)};
        } else if constexpr (std::is_same_v<V, Edit::Opacity>) {
          return cmd::SetOpacity{scene, verb.node, verb.opacity};
        } else if constexpr (std::is_same_v<V, Edit::Effects>) {
          return cmd::SetEffects{scene, verb.node, std::move(verb.effects)};
        } else if constexpr (std::is_same_v<V, Edit::Radius>) {
          return cmd::SetCornerRadius{scene, verb.node, verb.radii};
        } else if constexpr (std::is_same_v<V, Edit::Sizing>) {
          return cmd::SetSizing{scene, verb.node, verb.sizing};
        } else if constexpr (std::is_same_v<V, Edit::Constraints>) {
          return cmd::SetConstraints{scene, verb.node, verb.constraints, verb.position};
        } else if constexpr (std::is_same_v<V, Edit::SetShape>) {
          // The box is filled only when a shape is given; an unset shape reaches the command as an
          // empty optional, which keeps the two requests distinct.
          std::optional<cmd::Boxed<domain::Shape>> shape;
          if (verb.shape) shape.emplace(std::move(*verb.shape));
          return cmd::SetShape{scene, verb.node, std::move(shape)};
        } else {
          // An empty result marks a verb without a mapping. edit_command turns it into a refusal,
          // so a new property verb needs a branch above as well as its type.
          return std::nullopt;
        }
      },
      edit);
}

// The node a property verb names; the scene root for the device form.
domain::NodeId property_subject(const Edit::Variant& edit, const domain::NodeId& root) {
  return std::visit(
      [&](const auto& verb) -> domain::NodeId {
        // The test is made at compile time for each verb type, so verbs without a node member
        // still compile and fall through to the root. The exact type check does the same for a
        // node member that is not a plain NodeId.
        if constexpr (requires { verb.node; }) {
          if constexpr (std::is_same_v<std::decay_t<decltype(verb.node)>, domain::NodeId>) return verb.node;
        }
        return root;
      },
      edit);
}

}  // namespace

namespace edit_texts {

namespace {

// The handle an interaction target names, bare ("back" for going back).
std::string target_handle(const domain::InteractionTarget& target) {
  // Artboard and scene targets give their own handle; any other kind falls through to "back", so a
  // new target kind needs a branch before that return.
  if (const auto* frame = std::get_if<domain::InteractionTarget::Artboard>(&target.kind)) {
    return frame->node.to_string();
  }
  if (const auto* page = std::get_if<domain::InteractionTarget::Scene>(&target.kind)) return page->scene.to_string();
  return "back";
}

}  // namespace

// Turns a document error into the text a client reads, using handles in place of internal detail.
// Errors without a branch, and scene errors the last branch does not take, end in the error's own
// message.
std::string refusal(const domain::DocumentError& error, const domain::Document& document,
                    const std::optional<domain::SceneId>& open) {
  using D = domain::DocumentError;
  if (const auto* unknown = error.get_if<D::UnknownScene>()) return fmt::format(kNoSceneNamed, unknown->scene.to_string());
  if (const auto* unknown = error.get_if<D::UnknownStyle>()) return fmt::format(kNoStyle, unknown->style.to_string());
  // A missing target is reported by what it named: a scene target uses the unknown-scene text, and
  // a frame target uses the unknown-node text with the frame's handle.
  if (const auto* missing = error.get_if<D::MissingInteractionTarget>()) {
    if (const auto* page = std::get_if<domain::InteractionTarget::Scene>(&missing->target.kind)) {
      return fmt::format(kNoSceneNamed, page->scene.to_string());
    }
    return fmt::format(kNoNode, target_handle(missing->target));
  }
  if (const auto* invalid = error.get_if<D::InvalidInteractionTarget>()) {
    return fmt::format("an interaction on node {} cannot target {}: {}", invalid->node.to_string(),
                       target_handle(invalid->target), invalid->reason);
  }
  if (const auto* cycle = error.get_if<D::InstanceCycle>()) {
    return fmt::format("instancing scene {} inside {} would create a cycle", cycle->instanced.to_string(),
                       cycle->host.to_string());
  }
  if (const auto* used = error.get_if<D::SceneInUse>()) {
    return fmt::format("scene {} is still used by {} node(s) and cannot be deleted", used->scene.to_string(),
                       used->count);
  }
  // A missing node gets the short text only when the open scene does not hold it, or when no scene
  // is open. If the open scene does hold that node, saying it does not exist there would be false,
  // so the error's own message is kept.
  if (const auto* scene_error = error.get_if<D::Scene>()) {
    const auto* missing = scene_error->error.get_if<domain::SceneError::NodeNotFound>();
    const domain::Scene* scene = open ? document.scene(*open) : nullptr;
    if (missing != nullptr && (scene == nullptr || scene->node(missing->node) == nullptr)) {
      return fmt::format(kNoNode, missing->node.to_string());
    }
  }
  return error.message();
}

// Unwraps a document error and passes it to the overload above, so both kinds of caller get the
// same wording. Other mutation errors keep their own message.
std::string refusal(const MutationError& error, const domain::Document& document,
                    const std::optional<domain::SceneId>& open) {
  if (const auto* refused = error.get_if<MutationError::Document>()) return refusal(refused->error, document, open);
  return error.message();
}

}  // namespace edit_texts

domain::Rgba line_stroke_colour() {
  // Black in either appearance: what is drawn belongs to the document, whose
  // frames are white whatever the editor's palette.
  return domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F};
}

// Chooses the route for one edit at compile time, by the type of its verb. The order of the
// branches matters: verbs handled by name come first, then those with a verbs::execute overload,
// and the rest are treated as property verbs. The result is a command still to be applied, or a
// reply.
EditOutcome EditVerbs::edit_command(protocol::Edit edit, const domain::SceneId& scene_id,
                                       const domain::NodeId& root) {
  // The lookup must succeed before the context below is built, because that dereferences the
  // scene.
  const domain::Scene* scene = session_.document().scene(scene_id);
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  (void)root;
  // The context shared by the verb families: they read the document, the scene and the line colour
  // from it. The callback captures the scene id by value, so it does not depend on the caller's
  // reference.
  const verbs::VerbScene at{
      session_.document(), *scene, line_stroke_colour(),
      [this, scene_id](const domain::NodeId& node) { return describe_node_reply(scene_id, node); },
      adopt_in_place_};

  return std::visit(
      [&](auto& verb) -> EditOutcome {
        using V = std::decay_t<decltype(verb)>;
        // Tested first so that a verb from this list can never reach the generic branches below,
        // whatever members it has.
        if constexpr (kOwnVerb<V>) {
          return Reply::refused(kUnreachable);
        } else if constexpr (std::is_same_v<V, Edit::Batch> || std::is_same_v<V, Edit::ScaleNodes>) {
          // These two are refused because the result has room for one subject and one command.
          return Reply::refused(kNotOneEdit);
        } else if constexpr (std::is_same_v<V, Edit::Copy>) {
          return edit_copy(verb.node);
        } else if constexpr (std::is_same_v<V, Edit::Paste>) {
          return edit_paste(verb.parent, verb.index);
        } else if constexpr (std::is_same_v<V, Edit::Duplicate>) {
          return edit_duplicate(verb.node);
        } else if constexpr (std::is_same_v<V, Edit::Erase>) {
          return edit_erase(verb.node);
        } else if constexpr (std::is_same_v<V, Edit::NodeExports>) {
          // The node is checked before the settings, so a stale handle is reported as such even
          // when the settings are bad as well.
          if (scene->node(verb.node) == nullptr) return refuse(edit_texts::kNoNode, verb.node);
          // The list is judged as a whole: one bad setting refuses the edit, and the message gives
          // the three limits from the domain constants, so text and check cannot drift apart.
          if (!domain::exports::exports_are_valid(verb.settings)) {
            return refuse(kBadExports, domain::exports::max_settings, domain::exports::max_scale,
                          domain::exports::max_suffix_chars);
          }
          return EditOutcome(verb.node, cmd::SetExports{scene_id, verb.node, std::move(verb.settings)});
        } else if constexpr (std::is_same_v<V, Edit::Rename>) {
          if (scene->node(verb.node) == nullptr) return refuse(edit_texts::kNoNode, verb.node);
          // A layer without a name could not be told apart in the layer tree.
          if (verb.name.empty()) return Reply::refused(edit_texts::kEmptyNodeName);
          return EditOutcome(verb.node, cmd::SetName{scene_id, verb.node, std::move(verb.name)});
        } else if constexpr (std::is_same_v<V, Edit::PrototypeSettings>) {
          // The prototype verb wraps a second variant, which needs its own visit. The two scroll
          // forms name their node; the device form has none, and its command is addressed to the
          // scene, so the root serves as subject.
          return std::visit(
              [&](auto& form) -> EditOutcome {
                using F = std::decay_t<decltype(form)>;
                if constexpr (std::is_same_v<F, protocol::PrototypeEdit::FrameScrollBehaviour>) {
                  return EditOutcome(form.node, cmd::SetScrollBehaviour{scene_id, form.node, form.behaviour});
                } else if constexpr (std::is_same_v<F, protocol::PrototypeEdit::ScrollPosition>) {
                  return EditOutcome(form.node, cmd::SetScrollPosition{scene_id, form.node, form.position});
                } else {
                  return EditOutcome(scene->root(), cmd::SetPrototypeDevice{scene_id, std::move(form.device)});
                }
              },
              verb.change.value);
        } else if constexpr (requires { verbs::execute(at, verb); }) {
          return verbs::execute(at, verb);
        } else {
          // The verb is moved into a variant of its own because both helpers take one. From here
          // on verb is moved-from, and only variant may be read.
          Edit::Variant variant{std::move(verb)};
          // Must be read before property_command runs, since that call moves values out of the
          // variant.
          const domain::NodeId subject = property_subject(variant, scene->root());
          // A handle the open scene does not hold (deleted, or from a
          // document since replaced) is named as the client sent it.
          if (scene->node(subject) == nullptr) return refuse(edit_texts::kNoNode, subject);
          std::optional<cmd::Command> command = property_command(scene_id, variant);
          // Reached when the verb has neither an execute overload nor a branch in
          // property_command.
          if (!command) return Reply::refused(kUnreachable);
          return EditOutcome(subject, std::move(*command));
        }
      },
      edit.value);
}

}  // namespace florn::renderer::window
