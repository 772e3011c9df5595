// Layer-row commands: control clients (and the layer panel) name rows by
// their place in the layer view they were last shown, with that view's
// fingerprint. A stale view is refused after the fresh rows are posted;
// otherwise a row becomes an edit, a selection or a disclosure change. A
// row moved under another parent keeps its place on the canvas.

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/scene/scene.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/documents/selection_changes.hpp"

namespace florn::renderer::window {

namespace {

using C = protocol::Command;
using protocol::Reply;

// Turns a row number into a node and then acts on that node. Each of the two entry points builds
// its own list of rows with a matching list of which rows have a disclosure, compares the
// command's fingerprint with its own source, and passes the verdict on to one shared dispatcher.
// The dispatcher refuses a stale view, or sends changes to the document through apply_edit and
// leaves selection and disclosure changes outside it. Drops beside or into a row are first worked
// out as a parent and an index, and end as a single Adopt edit.
constexpr std::string_view kNotALayerCommand = "not a layer command";
constexpr std::string_view kStaleView = "layer view is stale or row is outside the displayed model";
constexpr std::string_view kOutsidePrefix = "drop target is outside the displayed prefix";
constexpr std::string_view kNotSiblings = "reorder requires siblings";
constexpr std::string_view kLeaf = "a leaf has no disclosure";
constexpr std::string_view kStaleAnchor = "layer selection anchor is stale";
constexpr std::string_view kLayerNoScene = "no scene is open";
constexpr std::string_view kTargetVanished = "drop target vanished";
constexpr std::string_view kNotContainer = "drop target cannot contain layers";
constexpr std::string_view kSceneRoot = "cannot reorder the scene root";

Reply layer_refusal(std::string_view text) { return Reply::refused(std::string(text)); }
Reply layer_ok() { return Reply{Reply::Ok{}}; }

// The fingerprint and subject row every layer command carries.
struct RowAddress {
  // Compared with the stamp of the layers event in one entry point and with the panel's context
  // fingerprint in the other, so a value from one does not serve for the other.
  std::uint64_t view = 0;
  std::uint64_t row = 0;
};

// The list of kinds is spelled out at compile time. A new layer command has to be added here and
// as a branch in apply_layer_rows; with either one left out it is refused as not a layer command.
std::optional<RowAddress> address_of(const protocol::Command& command) {
  return std::visit(
      [](const auto& kind) -> std::optional<RowAddress> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, C::RenameLayer> || std::is_same_v<K, C::ReorderLayer> ||
                      std::is_same_v<K, C::ReparentLayer> || std::is_same_v<K, C::LayerVisible> ||
                      std::is_same_v<K, C::LayerLocked> || std::is_same_v<K, C::ExpandLayer> ||
                      std::is_same_v<K, C::SelectLayerModified>) {
          return RowAddress{kind.view, kind.row};
        } else {
          (void)kind;
          return std::nullopt;
        }
      },
      command.value);
}

// Set for as long as it lives: an adoption made meanwhile keeps its node
// where it is drawn, as a person moving a row expects.
class InPlace {
 public:
  // Holds a reference, so the flag must outlive the guard. The destructor writes false rather than
  // the earlier value, so two guards on one flag must not overlap: the inner one would end the
  // outer one's effect. Copying is deleted for the same reason.
  explicit InPlace(bool& flag) : flag_(flag) { flag_ = true; }
  ~InPlace() { flag_ = false; }
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;

 private:
  bool& flag_;
};

// An empty group or frame qualifies by its kind; a node of another kind qualifies only once it has
// children.
bool can_hold_layers(const domain::Node& node) {
  return node.data.get_if<domain::Group>() != nullptr || node.data.get_if<domain::Frame>() != nullptr ||
         !node.children.empty();
}

}  // namespace

Reply EditVerbs::apply_layer_command(const protocol::Command& command) {
  const std::optional<RowAddress> address = address_of(command);
  if (!address) return layer_refusal(kNotALayerCommand);
  // A client names a row of the last "layers" event by its place there.
  std::vector<domain::NodeId> nodes;
  std::vector<bool> expandable;
  std::uint64_t stamp = 0;
  {
    const auto& layers = std::get<protocol::Event::Layers>(layer_rows_.event().value);
    stamp = layers.view;
    // A closed row still carries a value (false), so it counts as expandable. Only a row with no
    // value at all is a leaf.
    for (const protocol::Layer& row : *layers.rows) expandable.push_back(row.expanded.has_value());
    nodes = layer_rows_.row_nodes(stamp);
  }
  const std::optional<std::pair<std::uint64_t, std::uint64_t>> remembered = layer_rows_.take_fingerprints();
  // The sizes must agree because both lists are indexed by the same row number. An older
  // fingerprint passes only when the remembered pair leads from it to the present stamp: with
  // stamp 9, a command naming 7 is accepted for the pair (7, 9) and refused for (7, 8).
  const bool current =
      !nodes.empty() && nodes.size() == expandable.size() &&
      (stamp == address->view || (remembered && remembered->first == address->view && remembered->second == stamp));
  return apply_layer_rows(command, address->row, nodes, expandable, current);
}

// Rebuilds the panel's rows from the present document, scene and selection on each call. Unlike
// the client path, it accepts no earlier fingerprint.
Reply EditVerbs::apply_panel_layer_command(const protocol::Command& command) {
  const std::optional<RowAddress> address = address_of(command);
  if (!address) return layer_refusal(kNotALayerCommand);
  // The left panel names a row of its own list (every node, topmost first).
  std::vector<domain::NodeId> nodes;
  std::vector<bool> expandable;
  for (const ui::left_panel::LayerRow& row :
       left_panel_model_of(session_.document(), session_.open_scene(), session_.selection()).rows) {
    nodes.push_back(row.node);
    expandable.push_back(row.has_children);
  }
  const bool current = !nodes.empty() && panel_controller_.context_fingerprint() == address->view;
  return apply_layer_rows(command, address->row, nodes, expandable, current);
}

// Row numbers are checked against rows alone, so expandable must be at least as long as rows.
Reply EditVerbs::apply_layer_rows(const protocol::Command& command, std::uint64_t subject_row,
                                  const std::vector<domain::NodeId>& rows, const std::vector<bool>& expandable,
                                  bool current) {
  // A row past the end gets the same answer as a stale view. The check comes before the cast and
  // before the row is used as an index.
  if (!current || subject_row >= rows.size()) {
    layer_rows_.post_view();
    return layer_refusal(kStaleView);
  }
  const domain::NodeId subject = rows[static_cast<std::size_t>(subject_row)];
  // An edit that returns no reply is reported as ok.
  const auto edited = [&](protocol::Edit edit) {
    std::optional<Reply> reply = apply_edit(std::move(edit));
    return reply ? std::move(*reply) : layer_ok();
  };

  return std::visit(
      [&](const auto& kind) -> Reply {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, C::RenameLayer>) {
          return edited(protocol::Edit{protocol::Edit::Rename{subject, kind.name}});
        } else if constexpr (std::is_same_v<K, C::LayerVisible>) {
          return edited(protocol::Edit{protocol::Edit::Visible{subject, kind.visible}});
        } else if constexpr (std::is_same_v<K, C::LayerLocked>) {
          return edited(protocol::Edit{protocol::Edit::Locked{subject, kind.locked}});
        } else if constexpr (std::is_same_v<K, C::ReorderLayer>) {
          if (kind.target >= rows.size()) return layer_refusal(kOutsidePrefix);
          const domain::NodeId target = rows[static_cast<std::size_t>(kind.target)];
          const domain::Scene* scene = session_.document().scene(*session_.open_scene());
          const domain::Node* a = scene != nullptr ? scene->node(subject) : nullptr;
          const domain::Node* b = scene != nullptr ? scene->node(target) : nullptr;
          // drop_layer would accept a target under another parent, so this check is what keeps a
          // reorder from becoming a reparent. A node missing from the scene gets the same refusal.
          if (a == nullptr || b == nullptr || a->parent != b->parent) return layer_refusal(kNotSiblings);
          return drop_layer(subject, target, false, kind.after);
        } else if constexpr (std::is_same_v<K, C::ReparentLayer>) {
          if (!kind.target) {
            const domain::Scene* scene = session_.document().scene(*session_.open_scene());
            const domain::Node* root = scene != nullptr ? scene->node(scene->root()) : nullptr;
            // The index counts the top level without the subject. With A, B, C, P, G, F and A
            // moving, the others number 5, so A lands after F.
            const std::uint64_t others =
                root == nullptr ? 0 : static_cast<std::uint64_t>(std::ranges::count_if(
                                          root->children, [&](const domain::NodeId& c) { return c != subject; }));
            // Lives until the return below has finished, so the flag is set throughout the edit.
            const InPlace in_place(adopt_in_place_);
            return edited(protocol::Edit{protocol::Edit::Adopt{subject, std::nullopt, others}});
          }
          if (*kind.target >= rows.size()) return layer_refusal(kOutsidePrefix);
          return drop_layer(subject, rows[static_cast<std::size_t>(*kind.target)], kind.into, kind.after);
        } else if constexpr (std::is_same_v<K, C::ExpandLayer>) {
          if (!expandable[static_cast<std::size_t>(subject_row)]) return layer_refusal(kLeaf);
          // The state is set before posting so that the posted rows already show it.
          layer_rows_.set_expanded(subject, kind.expanded);
          layer_rows_.post_view();
          return layer_ok();
        } else if constexpr (std::is_same_v<K, C::SelectLayerModified>) {
          std::uint64_t first = subject_row;
          std::uint64_t last = subject_row;
          if (kind.anchor) {
            if (*kind.anchor >= rows.size()) return layer_refusal(kStaleAnchor);
            // The anchor may lie on either side: anchor 0 with row 2 and anchor 2 with row 0 both
            // give rows 0 to 2. Without an anchor the range is the one subject row.
            first = std::min(*kind.anchor, subject_row);
            last = std::max(*kind.anchor, subject_row);
          }
          std::vector<domain::NodeId> next = kind.additive ? session_.selection() : std::vector<domain::NodeId>{};
          for (std::uint64_t r = first; r <= last; ++r) {
            const domain::NodeId node = rows[static_cast<std::size_t>(r)];
            const auto found = std::ranges::find(next, node);
            if (found != next.end()) {
              // A single additive click toggles; a range only adds.
              if (!kind.anchor) next.erase(found);
              continue;
            }
            // A node without a selection entry is left out silently, and the command still
            // succeeds.
            if (selection_.selection_entry(node)) next.push_back(node);
          }
          selection_.set_selection(std::move(next));
          return layer_ok();
        } else {
          (void)kind;
          return layer_refusal(kNotALayerCommand);
        }
      },
      command.value);
}

// Both the parent and the index describe the tree with the dragged node already taken out, which
// is how the Adopt edit is given its place.
Reply EditVerbs::drop_layer(const domain::NodeId& dragged, const domain::NodeId& target, bool into, bool after) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return layer_refusal(kLayerNoScene);
  // The dragged node is left out of the siblings searched below, so without this a drop beside
  // itself would be refused as a vanished target.
  if (dragged == target && !into) return layer_ok();
  const domain::Node* over = scene->node(target);
  if (over == nullptr) return layer_refusal(kTargetVanished);

  std::optional<domain::NodeId> parent;
  std::uint64_t index = 0;
  if (into) {
    if (!can_hold_layers(*over)) return layer_refusal(kNotContainer);
    parent = target;
    // Into a row means after its last child; the after flag plays no part here.
    index = static_cast<std::uint64_t>(
        std::ranges::count_if(over->children, [&](const domain::NodeId& c) { return c != dragged; }));
  } else {
    if (!over->parent) return layer_refusal(kSceneRoot);
    parent = *over->parent;
    const domain::Node* holder = scene->node(*parent);
    if (holder == nullptr) return layer_refusal(kTargetVanished);
    std::vector<domain::NodeId> others;
    for (const domain::NodeId& c : holder->children) {
      if (c != dragged) others.push_back(c);
    }
    const auto found = std::ranges::find(others, target);
    if (found == others.end()) return layer_refusal(kTargetVanished);
    // With A, B, C and A dropped after B, the others are B, C, so B is at 0 and the index is 1,
    // giving B, A, C. Counting A as well would give 2 and put it after C.
    index = static_cast<std::uint64_t>(found - others.begin()) + (after ? 1 : 0);
  }

  const domain::Node* moved = scene->node(dragged);
  if (moved != nullptr && moved->parent == parent) {
    const domain::Node* holder = scene->node(*parent);
    if (holder != nullptr) {
      const auto at = std::ranges::find(holder->children, dragged);
      // The full list and the list without the dragged node agree on the index exactly when
      // nothing would move. A dropped before B gives index 0, where A already is, so no edit is
      // made and no undo step appears.
      if (at != holder->children.end() && static_cast<std::uint64_t>(at - holder->children.begin()) == index) {
        return layer_ok();
      }
    }
  }
  // The scene root as the new parent is the top level.
  const protocol::Edit::Parent adopter = parent == scene->root() ? std::nullopt : parent;
  const InPlace in_place(adopt_in_place_);
  std::optional<Reply> reply = apply_edit(protocol::Edit{protocol::Edit::Adopt{dragged, adopter, index}});
  return reply ? std::move(*reply) : layer_ok();
}

}  // namespace florn::renderer::window
