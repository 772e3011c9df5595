// `Document::validation_problems`: the whole-document checks run when a
// package is opened, before it is saved and on import. Each check appends
// its findings and the walk goes on; the order of the sections below is the
// order problems are listed in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/internal/scalar_text.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene_validation.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

namespace {

// The scene each identifier stands for: the first scene in the list that
// has it.
using SceneTable = std::map<SceneId, const Scene*>;

// Null means that no scene has this identifier, and the callers report it as a dangling reference.
// When scenes share an identifier, the answer is the earliest of them.
const Scene* find_scene(const SceneTable& table, const SceneId& id) {
  const auto found = table.find(id);
  return found == table.end() ? nullptr : found->second;
}

// The style references of a node in check order: its slots, then (a text
// node) each span's colour style as `TextColor`.
std::vector<std::pair<StyleKind, StyleId>> style_references_of(const Node& node) {
  std::vector<std::pair<StyleKind, StyleId>> references(node.styles.begin(), node.styles.end());
  if (const auto* text = node.data.get_if<Text>()) {
    for (const TextSpan& span : text->spans) {
      // A span without a colour style adds nothing, while two spans naming the same style add two
      // entries, so a bad style shared by both is reported twice.
      if (span.color_style) references.emplace_back(StyleKind::TextColor, *span.color_style);
    }
  }
  return references;
}

// Walks the document once, appending problems in check order.
class Validation {
 public:
  explicit Validation(const Document& document) : document_(document) {}

  // `check_scenes` fills `table_`, which `check_nodes` and `check_cycles` read, so running either
  // of them earlier would make sound instances look dangling and hide cycles. The method takes an
  // rvalue because it moves `problems_` out and leaves the object spent.
  std::vector<ValidationProblem> run() && {
    check_schema();
    check_themes();
    check_libraries();
    check_active_theme();
    check_styles();
    check_scenes();
    for (std::size_t i = 0; i < document_.scenes().size(); ++i) check_nodes(i, document_.scenes()[i]);
    check_cycles();
    return std::move(problems_);
  }

 private:
  void add(std::string path, std::string message) {
    problems_.push_back(ValidationProblem{std::move(path), std::move(message)});
  }

  // Text that is not UTF-8 could be written but never read back.
  void check_utf8(std::string path, std::string_view text) {
    if (!base::is_valid_utf8(text)) add(std::move(path), "text is not valid UTF-8");
  }

  // ---------------------------------------------------------- document parts

  void check_schema() {
    // Any difference counts, so a newer schema number is reported just as an older one is.
    if (document_.schema_version() == Document::current_schema_version) return;
    add("schemaVersion", fmt::format("schema {} is not the current schema {}", document_.schema_version(),
                                     Document::current_schema_version));
  }

  // At most one problem, whatever went wrong first.
  void check_themes() {
    if (!themes_fit()) add("themes", DocumentError(DocumentError::InvalidTheme{}).message());
  }

  // Exactly `max_themes` themes still fit. The set holds views into the document's own theme
  // names, which outlive it, so no name is copied.
  bool themes_fit() const {
    const std::vector<Theme>& themes = document_.themes();
    if (themes.size() > Document::max_themes) return false;
    std::set<std::string_view> names;
    for (const Theme& theme : themes) {
      if (!theme.validate() || !base::is_valid_utf8(theme.name)) return false;
      if (!names.insert(theme.name).second) return false;
    }
    return true;
  }

  void check_libraries() {
    const std::vector<LibraryRef>& libraries = document_.libraries();
    for (std::size_t i = 0; i < libraries.size(); ++i) {
      const LibraryRef& library = libraries[i];
      const std::string path = fmt::format("libraries/{}", i);
      check_utf8(path + ".name", library.name);
      if (const auto valid = library.validate(); !valid) add(path, valid.error().message());
      // Only earlier attachments are compared, so the first of a pair goes unreported and the
      // later one gets the problem. Sharing either the name or the source is enough, and several
      // earlier matches still give one problem. For the first library the range is empty.
      const bool repeated = std::any_of(
          libraries.begin(), libraries.begin() + static_cast<std::ptrdiff_t>(i),
          [&](const LibraryRef& earlier) { return earlier.name == library.name || earlier.source == library.source; });
      if (repeated) add(path, "duplicate library attachment");
    }
  }

  // No active theme is a legal state. The name is looked up among the themes as they stand, even
  // after `check_themes` has refused them, so both problems can appear together.
  void check_active_theme() {
    const std::optional<std::string>& name = document_.active_theme_name();
    if (!name) return;
    const std::vector<Theme>& themes = document_.themes();
    if (std::any_of(themes.begin(), themes.end(), [&](const Theme& theme) { return theme.name == *name; })) return;
    add("activeTheme", DocumentError(DocumentError::UnknownTheme{*name}).message());
  }

  void check_styles() {
    const Styles& styles = document_.styles();
    if (styles.size() > Document::max_styles) {
      add("styles", fmt::format("{} styles is past the {} this build holds", styles.size(), Document::max_styles));
    }
    for (const auto& [id, style] : styles) {
      check_utf8(fmt::format("styles.{}.name", id.to_string()), style.name);
      // An overlong name and an invalid value share one message, so a style with both faults gets
      // it once. The encoding problem above is separate and can accompany it.
      if (internal::scalar_count(style.name) <= Document::max_style_name_chars && style.value.is_valid()) continue;
      add(fmt::format("styles.{}", id.to_string()),
          fmt::format("style {} holds a value a document may not", base::quoted_debug(style.name)));
    }
  }

  // First pass: identifiers, then each scene's own problems re-rooted; it
  // builds the table the later passes look scenes up in.
  void check_scenes() {
    const std::vector<Scene>& scenes = document_.scenes();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      const Scene& scene = scenes[i];
      // `try_emplace` leaves an existing entry alone and hands back its iterator, which is where
      // the message finds the earlier scene's name. The stored pointers lead into the document's
      // own scene list, which this walk never changes.
      const auto [earlier, fresh] = table_.try_emplace(scene.id(), &scene);
      if (!fresh) {
        add(fmt::format("scenes[{}].id", i),
            fmt::format("scene id {} duplicates an earlier scene named {}", scene.id().debug(),
                        base::quoted_debug(earlier->second->name())));
      }
      // A scene with a repeated identifier is still checked in full. Its problems go under its own
      // index, so `name` in the first scene becomes `scenes[0].name`.
      for (ValidationProblem& problem : validation_problems(scene)) {
        add(fmt::format("scenes[{}].{}", i, problem.path), std::move(problem.message));
      }
    }
  }

  // ------------------------------------------------------------ node checks

  void check_nodes(std::size_t index, const Scene& scene) {
    for (const auto& entry : scene.nodes()) {
      // The four checks below share this path, so a wrong style or interaction is also filed under
      // `.data`. Using the list position keeps paths apart when two scenes have the same
      // identifier.
      const std::string path = fmt::format("scenes[{}].nodes.{}.data", index, entry.id.to_string());
      const Node& node = *entry.node;
      check_instance(path, node);
      check_texture(path, node);
      check_style_references(path, scene, node);
      check_interactions(path, scene, node);
    }
  }

  void check_instance(const std::string& path, const Node& node) {
    const auto* instance = node.data.get_if<SceneInstance>();
    if (instance == nullptr || find_scene(table_, instance->scene) != nullptr) return;
    add(path, fmt::format("instanced scene {} does not exist", instance->scene.debug()));
  }

  void check_texture(const std::string& path, const Node& node) {
    const auto* mesh = node.data.get_if<Mesh>();
    if (mesh == nullptr) return;
    const auto* texture = std::get_if<TextureSource::Scene>(&mesh->material.base_color_texture.kind);
    if (texture == nullptr) return;
    const Scene* textured = find_scene(table_, texture->scene);
    if (textured == nullptr) {
      add(path, fmt::format("texture scene {} does not exist", texture->scene.debug()));
      return;
    }
    // There is no return here, because an artboard can be looked up in a 3D scene too: a wrong
    // scene kind and a missing artboard are both reported.
    if (textured->kind() == SceneKind::ThreeD) {
      add(path, fmt::format("texture scene {} must be 2D", texture->scene.debug()));
    }
    // Without an artboard the texture shows the whole scene, and there is nothing more to look up.
    if (!texture->artboard) return;
    const Node* artboard = textured->node(*texture->artboard);
    if (artboard == nullptr) {
      add(path, fmt::format("texture artboard {} is not in scene {}", *texture->artboard, texture->scene.debug()));
      return;
    }
    // A frame inside another frame has that frame as its parent, not the root, and so fails the
    // second test.
    if (artboard->data.node_kind() != NodeKind::Frame || artboard->parent != textured->root()) {
      add(path, fmt::format("texture artboard {} must be a top-level frame", *texture->artboard));
    }
  }

  void check_style_references(const std::string& path, const Scene& scene, const Node& node) {
    for (const auto& [slot, id] : style_references_of(node)) {
      // The check goes on after this problem, so one reference on a 3D node can also be reported
      // as missing, of the wrong kind or not wearable.
      if (scene.kind() == SceneKind::ThreeD) {
        add(path, fmt::format("style {} is named on a node in a 3D scene, which draws no {}", id, style_slot_phrase(slot)));
      }
      const Style* style = document_.style(id);
      if (style == nullptr) {
        add(path, fmt::format("style {} named for {} is not in this document", id, style_kind_name(slot)));
        continue;
      }
      const StyleKind held = style->value.value_kind();
      // A slot is not the same as the kind of value it takes: the stroke colour slot, for one, is
      // filled by a colour value. The slot is therefore mapped before the comparison.
      if (held != style_value_kind(slot)) {
        add(path,
            fmt::format("style {} is named for {} but holds {}", id, style_kind_name(slot), style_kind_name(held)));
        continue;
      }
      if (!node_may_wear(node.data.node_kind(), slot)) {
        add(path, fmt::format("a {} node cannot wear {}", node.data.kind_name(), style_slot_phrase(slot)));
      }
    }
  }

  void check_interactions(const std::string& path, const Scene& scene, const Node& node) {
    // Each interaction is judged by itself, so two on a node in a 3D scene give two identical
    // problems. The first rule broken hides the later ones for that interaction.
    for (const Interaction& interaction : node.interactions) {
      if (scene.kind() == SceneKind::ThreeD) {
        add(path, "interactions are only legal in 2D scenes");
        continue;
      }
      if (node.id == scene.root()) {
        add(path, "the scene root cannot carry interactions");
        continue;
      }
      if (const auto allowed = check_action(scene, node.id, interaction.action); !allowed) {
        add(path, allowed.error().message());
      }
    }
  }

  // A scroll target is looked for in the scene the node is in; every other
  // target goes through the document's one rule for interaction targets.
  base::Result<void, DocumentError> check_action(const Scene& scene, const NodeId& node, const Action& action) const {
    switch (action.action_kind()) {
      case ActionKind::Navigate:
        return document_.check_interaction_target(scene.id(), node, std::get<Action::Navigate>(action.kind).to);
      case ActionKind::OpenOverlay: {
        const NodeId overlay = std::get<Action::OpenOverlay>(action.kind).overlay;
        // Wrapping the overlay as an artboard target puts it under the same rule, with the same
        // wording, as navigating to that artboard.
        return document_.check_interaction_target(scene.id(), node,
                                                  InteractionTarget{InteractionTarget::Artboard{overlay}});
      }
      case ActionKind::CloseOverlay:
        return {};
      case ActionKind::ScrollTo: {
        const NodeId to = std::get<Action::ScrollTo>(action.kind).to;
        // Being in the scene is enough here; the target need not be a frame or sit at the top
        // level.
        if (scene.node(to) != nullptr) return {};
        return std::unexpected(DocumentError::ScrollTargetOutsideScene{scene.id(), node, to});
      }
    }
    // Each case above returns. An action kind added without a case would arrive here, which is
    // undefined behaviour.
    std::unreachable();
  }

  // ------------------------------------------------------------ cross-scene

  // Depth-first over the scene table with an explicit stack, so a long
  // chain of instances cannot exhaust the call stack. Every edge back to a
  // scene on the current path is one problem.
  void check_cycles() {
    enum class Mark : std::uint8_t { Unvisited, OnPath, Done };
    // A step is on the stack in two states: waiting to be visited, or expanded, when its
    // dependencies lie above it. The expanded steps, from bottom to top, are the current path.
    struct Step {
      SceneId scene;
      bool expanded = false;
    };
    std::map<SceneId, Mark> marks;
    for (const auto& [id, scene] : table_) marks.emplace(id, Mark::Unvisited);

    for (const auto& [start, start_scene] : table_) {
      if (marks[start] == Mark::Done) continue;
      std::vector<Step> stack{Step{start}};
      while (!stack.empty()) {
        Step& top = stack.back();
        Mark& mark = marks[top.scene];
        // An expanded step is on top again only once everything pushed above it has been dealt
        // with, so its scene leaves the path here.
        if (top.expanded) {
          mark = Mark::Done;
          stack.pop_back();
          continue;
        }
        // With scenes A and B depending on each other and A sorting first, A is expanded, then B,
        // then A comes up again while still on the path. That gives one problem naming A, and the
        // later start at B is skipped as done.
        if (mark == Mark::OnPath) {
          add("scenes", fmt::format("cross-scene dependency cycle reaches scene {}", top.scene.debug()));
          stack.pop_back();
          continue;
        }
        if (mark == Mark::Done) {
          stack.pop_back();
          continue;
        }
        mark = Mark::OnPath;
        top.expanded = true;
        const std::set<SceneId> dependencies = table_.at(top.scene)->dependencies();
        // `top` may move as the stack grows: it is not used past this point.
        for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it) {
          // Reverse order on the stack means the smallest identifier is visited first. A
          // dependency outside the table is skipped, since `table_.at` would throw for it.
          if (table_.contains(*it)) stack.push_back(Step{*it});
        }
      }
    }
  }

  const Document& document_;
  // Empty until `check_scenes` has run. A later scene with a repeated identifier is absent, so
  // `check_cycles` does not follow its dependencies.
  SceneTable table_;
  std::vector<ValidationProblem> problems_;
};

}  // namespace

std::vector<ValidationProblem> Document::validation_problems() const { return Validation(*this).run(); }

}  // namespace florn::domain
