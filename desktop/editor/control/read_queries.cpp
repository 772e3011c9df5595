// The read queries a client asks the editor: scenes, nodes and instance
// paths, styles, icons, the project and its roots, the capability report,
// the status capture, the selection, an asset's status, comments and
// playback. None changes the document, the selection or the project
// version.

#include "editor/control/read_queries.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "application/documents/document_store.hpp"
#include "application/prototype/prototype_settings.hpp"
#include "domain/geometry/finite_points.hpp"
#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/node_kind.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/scene_instance.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/context/list_helpers.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "renderer/canvas/capabilities/capability_report.hpp"
#include "renderer/canvas/icons/icon_table.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

using protocol::Reply;

// ------------------------------------------------------------ free parts

std::uint8_t saturating_depth(std::uint64_t depth) {
  // Clamps before narrowing, because a bare cast would wrap: depth 256 would come out as 0 and
  // read as a top-level node. With the clamp, 255 and everything deeper share the value 255.
  return depth > 255 ? std::uint8_t{255} : static_cast<std::uint8_t>(depth);
}

// Climbs the parent links and counts the steps until the parent is the scene root. A direct child
// of the root gives 0, and so do the root itself and an id the scene does not hold. For root > A >
// B > C, asking for C counts B, then A, and stops because A's parent is the root, so the result is
// 2. The climb ends only if the parent links contain no cycle.
std::uint64_t depth_below_root(const domain::Scene& scene, const domain::NodeId& node) {
  std::uint64_t depth = 0;
  const domain::Node* at = scene.node(node);
  while (at != nullptr && at->parent) {
    if (*at->parent == scene.root()) break;
    ++depth;
    at = scene.node(*at->parent);
  }
  return depth;
}

// Builds a row from the node's own fields alone, needing no document. An id the scene does not
// hold yields nullopt, which describe_subtree takes as a signal to skip the node.
std::optional<protocol::NodeView> least_node_row(const domain::Scene& scene, const domain::NodeId& id,
                                                 std::uint8_t depth) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return std::nullopt;
  protocol::NodeView view;
  view.handle = node->id;
  // A top-level node is reported without a parent, so the root's id does not reach the client
  // through this field. This matches depth 0 meaning directly below the root.
  if (node->parent && *node->parent != scene.root()) view.parent = node->parent;
  view.kind = std::string(domain::node_kind_name(node->data.node_kind()));
  view.depth = depth;
  view.x = node->transform.translation.x;
  view.y = node->transform.translation.y;
  view.opacity = node->opacity;
  view.blend_mode = node->blend_mode;
  view.visible = node->visible;
  view.locked = node->locked;
  view.mask = node->mask;
  view.name = node->name;
  view.effects = node->effects;
  view.exports = node->exports;
  return view;
}

// Walks the tree in preorder with an explicit stack rather than recursion, so deep nesting cannot
// exhaust the call stack. The describer makes the rows and decides what is visible: an empty
// answer prunes the whole branch. An unknown start gives an empty listing, not an error, so
// callers that want a refusal must check the id first.
NodeListing describe_subtree(const domain::Scene& drawn, const domain::NodeId& start, bool include_start,
                             const NodeDescriber& describe) {
  NodeListing listing;
  const domain::Node* first = drawn.node(start);
  if (first == nullptr) return listing;
  // The start's own depth seeds the walk, so rows of a partial listing carry the same depth they
  // have in a full listing of the scene.
  const std::uint64_t start_depth = depth_below_root(drawn, start);
  std::vector<std::pair<domain::NodeId, std::uint64_t>> stack;
  if (include_start) {
    stack.emplace_back(start, start_depth);
  } else {
    // Children are pushed last to first because the stack pops the newest entry; that way the
    // first child and its whole subtree come out before the second child. They take the start's
    // depth unchanged. With the root as start that is 0, the value depth_below_root gives for
    // top-level nodes.
    for (auto child = first->children.rbegin(); child != first->children.rend(); ++child) {
      stack.emplace_back(*child, start_depth);
    }
  }
  while (!stack.empty()) {
    // The pair is copied out, not bound by reference, since pop_back destroys the element that id
    // and depth are still needed from.
    const auto [id, depth] = stack.back();
    stack.pop_back();
    auto row = describe(id, saturating_depth(depth));
    // Nothing described: the node and everything below it stay out.
    if (!row) continue;
    // Reaching the cap does not end the walk. Later nodes are still described, then counted
    // instead of stored, so left_out is the exact number of describable nodes missing from rows.
    // Stopping early would lose that count.
    if (listing.rows.size() < kMaxListedNodes) {
      listing.rows.push_back(std::move(*row));
    } else {
      ++listing.left_out;
    }
    const domain::Node* node = drawn.node(id);
    if (node == nullptr) continue;
    // Stops growing at 255, the same ceiling saturating_depth applies. A node at depth 3 gives its
    // children 4, and one at 255 gives its children 255.
    const std::uint64_t below = depth >= 255 ? 255 : depth + 1;
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      stack.emplace_back(*child, below);
    }
  }
  return listing;
}

// Filters the icon table by the query and cuts one page out of the matches. The table is read
// afresh on each call, so no paging state is kept between requests and the client has to send the
// offset itself.
Reply icon_page(std::string_view query, std::uint64_t offset, std::uint64_t limit) {
  std::string lowered(query);
  // Only the ASCII letters A to Z are folded, independent of locale; digits, punctuation and the
  // bytes of multi-byte characters pass through unchanged. "Arrow-UP" becomes "arrow-up".
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::vector<NamedItem> named;
  for (const auto& entry : icons::icon_table()) named.push_back(NamedItem{std::string(entry.name)});
  const std::vector<NamedItem> matching = items_matching(named, lowered);
  Reply::Icons page;
  // Counts all matches before the page is cut, so a client can compare it with its offset and tell
  // whether more pages follow.
  page.total = matching.size();
  // The client's limit is capped at kMaxIconPage, so a huge limit cannot enlarge the reply. A
  // smaller limit is kept as given.
  page.names = names_page(matching, offset, std::min<std::uint64_t>(limit, kMaxIconPage));
  return Reply{std::move(page)};
}

Reply capability_reply() {
  capabilities::CapabilityReport built = capabilities::report();
  protocol::CapabilityReport report;
  // Position is the only link between a word list and its meaning in the reply: entry i here lands
  // in report.lists[i]. Inserting or swapping an entry shifts what the reader of the reply finds
  // at each index, so this order has to change together with the protocol's. Pointers are used so
  // that the words can be moved out of the local report instead of copied.
  auto lists = std::to_array<capabilities::CapabilityReport::Words*>(
      {&built.node_kinds,          &built.paint_kinds,           &built.gradient_kinds,
       &built.image_fits,          &built.effect_kinds,          &built.blend_modes,
       &built.font_weights,        &built.font_styles,           &built.text_aligns,
       &built.text_vertical_aligns, &built.text_resize_modes,    &built.text_truncation_modes,
       &built.sizing_modes,        &built.layout_directions,     &built.primary_alignments,
       &built.cross_alignments,    &built.constraint_anchors,    &built.layout_positions,
       &built.capture_surface_kinds, &built.alignments,          &built.distributions,
       &built.z_orders,            &built.override_keys,         &built.style_kinds,
       &built.stroke_alignments,   &built.export_formats,        &built.import_formats,
       &built.stroke_caps,         &built.stroke_joins,          &built.prototype_triggers,
       &built.pointer_phases,      &built.prototype_actions,     &built.transition_easings,
       &built.frame_scroll_axes,   &built.path_handles,          &built.path_operations,
       &built.diagnostic_reasons,  &built.properties,            &built.line_height_modes,
       &built.theme_choices});
  // Catches a list added or dropped on one side only. It compares counts, so two entries swapped
  // by mistake would still compile.
  static_assert(lists.size() == protocol::CapabilityReport::kLists);
  for (std::size_t i = 0; i < lists.size(); ++i) report.lists[i] = std::move(*lists[i]);
  report.limits = std::move(built.limits);
  return Reply{Reply::Capabilities{base::Shared<protocol::CapabilityReport>(std::move(report))}};
}

// Supplies the "where" part of the refusals in instance_nodes. No previous handle means the
// failing handle was the first in the path, which is looked up in the open scene itself.
std::string instance_place(const std::optional<domain::NodeId>& previous) {
  if (!previous) return "the open scene";
  return fmt::format("the scene instance {} draws", previous->to_string());
}

// ------------------------------------------------------------- the queries

Reply ReadQueries::answer(const protocol::ReadRequest& query) {
  using R = protocol::ReadRequest;
  // The branch is picked at compile time for each alternative of the request. The final branch
  // asserts the one type left over, so adding a new kind of read without handling it here fails to
  // compile rather than being answered as something else.
  return std::visit(
      [this](const auto& read) -> Reply {
        using T = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<T, R::Comments>) {
          return comment_threads(read.state, read.scene);
        } else if constexpr (std::is_same_v<T, R::Libraries>) {
          return host_.project_context();
        } else if constexpr (std::is_same_v<T, R::ProjectInfo>) {
          // When the gate is closed the reply must hold Reply::Project, because std::get throws on
          // any other alternative. Only the locator is cleared; the rest of the reply goes out as
          // the host built it.
          Reply reply = host_.project_context();
          // Until the editor shows the project its place stays unsaid.
          if (!host_.control_gate_open()) std::get<Reply::Project>(reply.value).locator.reset();
          return reply;
        } else if constexpr (std::is_same_v<T, R::Roots>) {
          Reply::ProjectRoots roots;
          // Without a document store the answer is an empty list of roots, not a refusal.
          if (document_store_) {
            for (const auto& root : document_store_->roots()) {
              roots.rows.push_back(protocol::ProjectRootRow{root.id, root.display_name, root.display_path.string()});
            }
          }
          return Reply{std::move(roots)};
        } else if constexpr (std::is_same_v<T, R::Recovery>) {
          return Reply::refused("recovery requires the event-loop recovery worker");
        } else if constexpr (std::is_same_v<T, R::Capabilities>) {
          return capability_reply();
        } else if constexpr (std::is_same_v<T, R::Diagnostics>) {
          return host_.diagnostics_report();
        } else if constexpr (std::is_same_v<T, R::Status>) {
          return host_.status_capture();
        } else if constexpr (std::is_same_v<T, R::Scenes>) {
          return scene_list();
        } else if constexpr (std::is_same_v<T, R::Nodes>) {
          // The "nodes" read names the node to list below, if any.
          std::optional<domain::NodeId> under;
          if (read.scene) under = domain::NodeId::from_uuid(read.scene->uuid());
          return node_listing(under);
        } else if constexpr (std::is_same_v<T, R::InstanceNodes>) {
          return instance_nodes(read.path);
        } else if constexpr (std::is_same_v<T, R::SceneInstances>) {
          return scene_instances(read.scene);
        } else if constexpr (std::is_same_v<T, R::Styles>) {
          // No subject is named for a plain read, so the reply lists the styles and leaves its
          // subject field unset.
          return style_rows(std::nullopt);
        } else if constexpr (std::is_same_v<T, R::Icons>) {
          return icon_page(read.query, read.offset, read.limit);
        } else if constexpr (std::is_same_v<T, R::Path>) {
          return path_reply(read.node);
        } else if constexpr (std::is_same_v<T, R::Interactions>) {
          return interactions_reply(read.node);
        } else if constexpr (std::is_same_v<T, R::Selection>) {
          return Reply{protocol::Reply::State{{picked_rows()}}};
        } else if constexpr (std::is_same_v<T, R::Screenshot> || std::is_same_v<T, R::ScreenshotFrame>) {
          // Both screenshot reads get their reply from screenshot_refusal whether or not the
          // surface is up; the surface's state changes only the number passed to it.
          return screenshot_refusal(host_.capture_surface_up() ? 0 : 3);
        } else if constexpr (std::is_same_v<T, R::Asset>) {
          return asset_status(read.asset);
        } else if constexpr (std::is_same_v<T, R::PrototypeGet>) {
          return Reply{Reply::Prototype{base::Shared<protocol::PrototypeSnapshot>(host_.playback_snapshot())}};
        } else {
          static_assert(std::is_same_v<T, R::PrototypeSettingsGet>);
          const auto index = session_.open_scene_index();
          if (!index) return Reply::refused("no active scene");
          return Reply{Reply::PrototypeSettings{base::Shared<protocol::PrototypeSettings>(
              application::prototype::PrototypeSettings::read(session_.document().scenes()[*index]))}};
        }
      },
      query.value);
}

// Works out what to flash on the canvas for a client's request: particular nodes, the whole open
// scene, or nothing. It needs an open 2D scene and a client name, though the name is only tested
// for presence. It is const and merely picks the target; showing it is left to the caller.
std::optional<FlashTarget> ReadQueries::control_targets(const protocol::Request& request,
                                                        const std::optional<std::string>& client_name) const {
  if (!session_.open_scene() || !client_name) return std::nullopt;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::SceneId id = *session_.open_scene();
  // A target without a node list stands for the whole scene, which differs from a target holding
  // an empty list.
  const FlashTarget whole{id, std::nullopt};
  const auto nodes = [&id](std::vector<domain::NodeId> list) { return FlashTarget{id, std::move(list)}; };
  if (const auto* command = std::get_if<protocol::Command>(&request.value)) {
    const auto* cursor = std::get_if<protocol::Command::Cursor>(&command->value);
    // Written as a negated comparison so that a NaN zoom is turned away along with zero and
    // negative ones; zoom <= 0 would be false for NaN and let it reach the division below.
    if (cursor == nullptr || !(camera_.zoom > 0.0F)) return std::nullopt;
    // Undoes the camera to turn a viewport position into scene coordinates: take the offset from
    // the viewport's middle, divide by the zoom, add the camera centre. With a viewport 800 wide,
    // zoom 2, centre 100 and the cursor at 600, this gives (600 - 400) / 2 + 100 = 200.
    const float x = (cursor->x - camera_.viewport.x * 0.5F) / camera_.zoom + camera_.center.x;
    const float y = (cursor->y - camera_.viewport.y * 0.5F) / camera_.zoom + camera_.center.y;
    const std::optional<hit::Hit> hit = hit::hit_test(*scene, x, y);
    if (!hit) return std::nullopt;
    return nodes({hit->node});
  }
  const auto* query = std::get_if<protocol::ReadRequest>(&request.value);
  if (query == nullptr) return std::nullopt;
  using protocol::ReadRequest;
  return std::visit(
      [&](const auto& read) -> std::optional<FlashTarget> {
        using T = std::decay_t<decltype(read)>;
        if constexpr (std::is_same_v<T, ReadRequest::Nodes>) {
          // The listing reads the id it carries as the node to list.
          if (!read.scene) return whole;
          return nodes({domain::NodeId::from_uuid(read.scene->uuid())});
        } else if constexpr (std::is_same_v<T, ReadRequest::Screenshot>) {
          return whole;
        } else if constexpr (std::is_same_v<T, ReadRequest::InstanceNodes>) {
          if (read.path.empty()) return std::nullopt;
          // Only the outermost instance belongs to the open scene. The later handles name nodes
          // inside the scenes that instances draw, so they cannot be flashed here.
          return nodes({read.path.front()});
        } else if constexpr (std::is_same_v<T, ReadRequest::Path> || std::is_same_v<T, ReadRequest::Interactions>) {
          return nodes({read.node});
        } else if constexpr (std::is_same_v<T, ReadRequest::Selection>) {
          // An empty selection flashes nothing. Passing it on would make a target with an empty
          // list.
          if (session_.selection().empty()) return std::nullopt;
          return nodes(session_.selection());
        } else if constexpr (std::is_same_v<T, ReadRequest::ScreenshotFrame>) {
          // A frame capture may name a scene other than the open one; its nodes are not on the
          // canvas, so nothing is flashed.
          if (read.scene != id) return std::nullopt;
          if (!read.node) return whole;
          return nodes({*read.node});
        } else {
          return std::nullopt;
        }
      },
      query->value);
}

Reply ReadQueries::scene_list() const {
  Reply::SceneList list;
  // The open scene is named only if its index also resolves, so the reply does not point at a
  // scene that has no row in the list.
  if (session_.open_scene_index()) list.open = session_.open_scene();
  for (const auto& scene : session_.document().scenes()) {
    protocol::SceneHandleRow row;
    row.id = scene.id();
    row.three_d = scene.kind() == domain::SceneKind::ThreeD;
    row.name = scene.name();
    // A scene with a main reference counts as private even if the scene it refers to is gone. The
    // reference itself is sent only while that scene is still in the document, so a client does
    // not receive a dead handle.
    const auto main = session_.document().scene_main_ref(scene.id());
    row.is_private = main.has_value();
    if (main && session_.document().scene(*main) != nullptr) row.main = main;
    list.rows.push_back(std::move(row));
  }
  return Reply{std::move(list)};
}

// Lists the document's styles with the number of places that use each one. The subject is copied
// into the reply only when it matches a listed style; an unknown subject leaves the field unset
// and causes no refusal.
Reply ReadQueries::style_rows(const std::optional<domain::StyleId>& subject) const {
  Reply::Styles styles;
  for (const auto& [id, style] : session_.document().styles()) {
    styles.rows.push_back(protocol::StyleRow{id, style.value.value_kind(), session_.document().style_references(id).size(),
                                             style.value, style.name});
    if (subject && *subject == id) styles.subject = id;
  }
  return Reply{std::move(styles)};
}

// Pairs a drawn scene with its stored counterpart, found through the drawn scene's id, and hands
// both to describe_node. The drawn scene must therefore carry the id of a scene in the document;
// otherwise there is no row, and describe_subtree would prune the node.
std::optional<protocol::NodeView> ReadQueries::node_row(const domain::Scene& drawn, const domain::NodeId& node,
                                                         std::uint8_t depth) const {
  const domain::Scene* stored = session_.document().scene(drawn.id());
  if (stored == nullptr) return std::nullopt;
  return describe_node(session_.document(), *stored, drawn, node, depth);
}

Reply ReadQueries::node_listing(const std::optional<domain::NodeId>& under) const {
  const auto index = session_.open_scene_index();
  // With no scene open the answer is an empty listing. instance_nodes refuses in the same
  // situation, because its path has no scene to start from.
  if (!index) return Reply{Reply::State{{protocol::Event{protocol::Event::Nodes{}}}}};
  const domain::Scene& scene = session_.document().scenes()[*index];
  // Checked before the walk because describe_subtree answers an unknown start with an empty
  // listing, which a client could not tell from a node that has nothing to show.
  if (under && scene.node(*under) == nullptr) {
    return Reply::refused(fmt::format("no node {} in the open scene", under->to_string()));
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(scene, domain::Overrides{});
  const domain::NodeId start = under.value_or(scene.root());
  // A named node appears as the first row, followed by its descendants. Without one the walk
  // starts at the root, which is left out, so the first rows are the top-level nodes at depth 0.
  NodeListing listing = describe_subtree(*drawn, start, under.has_value(),
                                         [&](const domain::NodeId& id, std::uint8_t depth) {
                                           return node_row(*drawn, id, depth);
                                         });
  return Reply{Reply::State{{protocol::Event{protocol::Event::Nodes{std::move(listing.rows), listing.left_out}}}}};
}

// Follows the path one instance at a time: each handle is looked up in the scene the previous
// instance draws, with that instance's overrides applied. The last scene reached is then listed.
// Any failing step refuses and says which handle failed and where it was looked up.
Reply ReadQueries::instance_nodes(const std::vector<domain::NodeId>& path) const {
  const auto index = session_.open_scene_index();
  if (!index) return Reply::refused("no scene is open");
  if (path.empty()) {
    return Reply::refused(
        "name at least one instance; the path is instance handles outermost first, starting with a node in the "
        "open scene");
  }
  if (path.size() > kMaxInstancePath) {
    return Reply::refused(fmt::format(
        "an instance path may name at most {} instances, and {} were given; the renderer composites {} levels of "
        "nesting, so a deeper listing would report nodes that are on no canvas",
        kMaxInstancePath, path.size(), kMaxInstancePath));
  }
  // The first handle is resolved in the open scene as stored, so it is borrowed without a copy.
  // Later steps replace it with scenes owned by this variable.
  domain::MaybeOwnedScene current = domain::MaybeOwnedScene::borrowed(session_.document().scenes()[*index]);
  std::optional<domain::NodeId> previous;
  for (const auto& handle : path) {
    const domain::Node* node = current->node(handle);
    if (node == nullptr) {
      return Reply::refused(fmt::format("no node {} in {}; list it with get_instance_nodes on the path above it",
                                        handle.to_string(), instance_place(previous)));
    }
    const auto* instance = std::get_if<domain::SceneInstance>(&node->data.kind);
    if (instance == nullptr) {
      return Reply::refused(
          fmt::format("node {} in {} is a {} and draws no scene; only a scene instance has nodes to address",
                      handle.to_string(), instance_place(previous), domain::node_kind_name(node->data.node_kind())));
    }
    const domain::Scene* drawn_scene = session_.document().scene(instance->scene);
    if (drawn_scene == nullptr) {
      return Reply::refused(fmt::format("instance {} draws scene {}, which is not in this document",
                                        handle.to_string(), instance->scene.to_string()));
    }
    // Copied because instance points into the scene held by current, and the assignment below
    // replaces that scene. The drawn scene found above belongs to the document and stays valid.
    const domain::Overrides overrides = instance->overrides;
    // Taking ownership keeps the result independent of the local overrides, which end with this
    // pass of the loop, while current is used in the next pass and after the loop.
    current = domain::MaybeOwnedScene::owned(session_.document().drawn(*drawn_scene, overrides).into_owned());
    previous = handle;
  }
  const domain::Scene& scene = *current;
  // The root is left out, so the rows start with the drawn scene's top-level nodes at depth 0.
  // Depth is counted inside that scene, not from the open scene through the path.
  NodeListing listing = describe_subtree(scene, scene.root(), false,
                                         [&](const domain::NodeId& id, std::uint8_t depth) {
                                           return node_row(scene, id, depth);
                                         });
  return Reply{Reply::State{{protocol::Event{protocol::Event::Nodes{std::move(listing.rows), listing.left_out}}}}};
}

// Scans the nodes of each scene in the document for instances that draw the given scene directly.
// If B holds one instance of A and C holds two instances of B, asking for A gives one row, hosted
// by B. A scene nobody instances gives an empty list, while an unknown one is refused.
Reply ReadQueries::scene_instances(const domain::SceneId& scene) const {
  if (session_.document().scene(scene) == nullptr) {
    return Reply::refused(fmt::format(edit_texts::kNoSceneNamed, scene.to_string()));
  }
  Reply::SceneInstances instances;
  for (const auto& host : session_.document().scenes()) {
    for (const auto& entry : host.nodes()) {
      const domain::NodeId& id = entry.id;
      const domain::Node* node = host.node(id);
      if (node == nullptr) continue;
      const auto* instance = std::get_if<domain::SceneInstance>(&node->data.kind);
      if (instance == nullptr || instance->scene != scene) continue;
      instances.rows.push_back(protocol::SceneInstanceRow{host.id(), node->id, instance->overrides.size(), node->name});
    }
  }
  return Reply{std::move(instances)};
}

// Gives the rows in selection order. With no scene open, or nothing selected, the event is simply
// empty.
protocol::Event ReadQueries::picked_rows() const {
  protocol::Event::Picked picked;
  const auto index = session_.open_scene_index();
  if (!index) return protocol::Event{std::move(picked)};
  const domain::Scene& scene = session_.document().scenes()[*index];
  const domain::MaybeOwnedScene drawn = session_.document().drawn(scene, domain::Overrides{});
  for (const auto& id : session_.selection()) {
    // Skips selected ids that the open scene does not hold, so a stale selection shortens the
    // answer instead of failing it.
    if (scene.node(id) == nullptr) continue;
    if (auto row = node_row(*drawn, id, saturating_depth(depth_below_root(scene, id)))) {
      picked.rows.push_back(std::move(*row));
    }
  }
  return protocol::Event{std::move(picked)};
}

Reply ReadQueries::asset_status(const domain::AssetId& asset) const {
  using A = protocol::AssetReadiness;
  using E = application::images::ImageAssetErrorCases;
  // Unloaded is the starting value and stays in place when there is no image asset service, or
  // when the status below matches none of the handled kinds.
  A readiness{A::Unloaded{}};
  if (!image_assets_) return Reply{Reply::AssetStatus{asset, std::move(readiness)}};
  const auto status = image_assets_->status(asset);
  // Translates the image error into the protocol's readiness, carrying over the figures a client
  // can show. The branches have to cover each alternative of the error, since no fallback value
  // follows them.
  const auto error_readiness = [](const application::images::ImageAssetError& error) -> A {
    return std::visit(
        [](const auto& cause) -> A {
          using C = std::decay_t<decltype(cause)>;
          if constexpr (std::is_same_v<C, E::Missing>) return A{A::Missing{}};
          if constexpr (std::is_same_v<C, E::Read>) return A{A::Unreadable{cause.detail}};
          if constexpr (std::is_same_v<C, E::Mismatch>) return A{A::Corrupt{cause.id}};
          if constexpr (std::is_same_v<C, E::Unsupported>) return A{A::Unsupported{cause.reason}};
          if constexpr (std::is_same_v<C, E::Invalid>) return A{A::Invalid{cause.reason}};
          if constexpr (std::is_same_v<C, E::Limit>) {
            // The cast carries the enumerator's number across, so the two enums must keep the same
            // values in the same order. The optional third field is left empty here.
            return A{A::Limit{static_cast<protocol::LimitResource>(cause.resource), cause.limit, std::nullopt}};
          }
          if constexpr (std::is_same_v<C, E::CacheLimit>) return A{A::CacheBudget{cause.needed, cause.limit}};
          if constexpr (std::is_same_v<C, E::AdapterLimit>) {
            return A{A::AdapterEdge{cause.width, cause.height, cause.max_edge}};
          }
        },
        error.variant());
  };
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, image_assets::ImageAssetStatus::Loading>) {
          readiness.value = A::Loading{};
        } else if constexpr (std::is_same_v<K, image_assets::ImageAssetStatus::Ready>) {
          readiness.value = A::Ready{kind.metadata.width, kind.metadata.height, kind.metadata.decoded_bytes};
        } else if constexpr (std::is_same_v<K, image_assets::ImageAssetStatus::Error>) {
          readiness = error_readiness(kind.error);
        }
      },
      status.kind);
  return Reply{Reply::AssetStatus{asset, std::move(readiness)}};
}

namespace {

// The bound is inclusive: a path with 64 subpaths is answered and one with 65 is refused, not cut
// short.
constexpr std::size_t kMaxPathSubpaths = 64;

}  // namespace

Reply ReadQueries::path_reply(const domain::NodeId& id) const {
  const auto index = session_.open_scene_index();
  if (!index) return Reply::refused("no scene is open");
  const domain::Scene& scene = session_.document().scenes()[*index];
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return Reply::refused(fmt::format("no node {} in the open scene", id.to_string()));
  const auto* path = std::get_if<domain::Path>(&node->data.kind);
  if (path == nullptr) return Reply::refused(fmt::format("node {} is not a path", id.to_string()));
  if (path->subpaths.size() > kMaxPathSubpaths) {
    return Reply::refused(fmt::format("path {} has more than {} subpaths", id.to_string(), kMaxPathSubpaths));
  }
  // Infinite or NaN coordinates are refused before the bounds are computed, so neither the points
  // nor the bounds in a reply are built from them.
  if (!domain::points_finite(path->subpaths)) {
    return Reply::refused(fmt::format("path {} has non-finite geometry", id.to_string()));
  }
  // The stored scene is passed as the drawn one, so this row and the subpaths sent with it come
  // from the same stored node.
  auto row = node_row(scene, id, saturating_depth(depth_below_root(scene, id)));
  // The record carries the curves' bounds exactly when a subpath has a
  // segment; a client refuses it otherwise.
  std::optional<protocol::LocalBounds> bounds;
  if (const std::optional<domain::Bounds> found = path->local_bounds()) {
    bounds = protocol::LocalBounds{found->min_x, found->min_y, found->max_x, found->max_y};
  }
  protocol::PathView view{row.value_or(protocol::NodeView{}), path->subpaths, bounds};
  return Reply{Reply::State{{protocol::Event{protocol::Event::Path{base::Shared<protocol::PathView>(std::move(view))}}}}};
}

Reply ReadQueries::interactions_reply(const domain::NodeId& id) const {
  const auto index = session_.open_scene_index();
  if (!index) return Reply::refused("no scene is open");
  const domain::Scene& scene = session_.document().scenes()[*index];
  if (scene.kind() != domain::SceneKind::TwoD) return Reply::refused("interactions can only be read in a 2D scene");
  // The root gets its own message. It must be tested before the lookup, because the root is an
  // ordinary entry in the scene and would otherwise be answered like one.
  if (id == scene.root()) return Reply::refused("the scene root cannot carry interactions");
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return Reply::refused(fmt::format("no node {} in the open scene", id.to_string()));
  return Reply{Reply::Interactions{id, node->interactions}};
}

// Works without an open scene: a named scene limits the search, and no name means the whole
// document. The state text must match exactly and is checked first, so a misspelt filter is
// refused instead of returning an unfiltered list.
Reply ReadQueries::comment_threads(const std::string& state, const std::optional<domain::SceneId>& scene) const {
  if (state != "all" && state != "open" && state != "resolved") return Reply::refused("Use state open, resolved or all.");
  std::vector<const domain::Scene*> scenes;
  if (scene) {
    const domain::Scene* found = session_.document().scene(*scene);
    if (found == nullptr) return Reply::refused("Unknown scene; call list_scenes for a current scene handle.");
    scenes.push_back(found);
  } else {
    for (const auto& each : session_.document().scenes()) scenes.push_back(&each);
  }
  Reply::Comments comments;
  for (const domain::Scene* each : scenes) {
    for (const auto& entry : each->nodes()) {
      const domain::NodeId& id = entry.id;
      const domain::Node* node = each->node(id);
      if (node == nullptr) continue;
      const domain::Note* note = comment_note(*node);
      if (note == nullptr) continue;
      const bool resolved = note->state == domain::CommentState::Resolved;
      // Drops a thread only when the filter contradicts its state. For a resolved thread, "open"
      // skips it, while "resolved" and "all" keep it.
      if ((state == "open" && resolved) || (state == "resolved" && !resolved)) continue;
      protocol::CommentView view;
      view.comment = node->id.uuid();
      view.number = note->number;
      view.state = note->state;
      view.scene = each->id();
      if (note->target) {
        view.target.point = {note->target->point.x, note->target->point.y};
        view.target.node = note->target->node;
        // The target's id is reported even if that node is no longer in the scene; only the name
        // needs the lookup, and it stays unset when the lookup fails.
        if (note->target->node) {
          if (const domain::Node* target = each->node(*note->target->node)) view.target.name = target->name;
        }
      }
      view.status = std::string(comment_activity(note->thread, turn_state_));
      view.messages = note->thread;
      comments.threads.push_back(std::move(view));
    }
  }
  // Threads are gathered scene by scene, so they need sorting by number at the end. The sort is
  // stable, which keeps threads with equal numbers in the order they were gathered and makes
  // repeated reads agree.
  std::ranges::stable_sort(comments.threads, {}, &protocol::CommentView::number);
  return Reply{std::move(comments)};
}

}  // namespace florn::renderer::window
