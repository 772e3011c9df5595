#pragma once
// `ReadQueries`: the read requests a client asks the editor and what a
// request aims at, answered from the document session, the canvas camera,
// the image assets, the project's document store and the agent's turns;
// what only the window knows (the project record, the gate, diagnostics,
// the status capture, the capture surface, playback) it asks its
// `ReadHost`. None changes the document, the selection or the project
// version. Beside it the parts that need no state: the node listing's
// depth-first walk with its cap, the icon search's page, the capability
// report in its wire order. Start with `ReadQueries::answer`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <memory>

#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "editor/agent/comment_rows.hpp"
#include "editor/control/activity.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::application::documents {
class DocumentStore;
}  // namespace florn::application::documents

namespace florn::renderer::camera {
struct Camera2d;
}  // namespace florn::renderer::camera

namespace florn::renderer::image_assets {
class ImageAssets;
}  // namespace florn::renderer::image_assets

namespace florn::renderer::window {

inline constexpr std::size_t kMaxListedNodes = 500;
inline constexpr std::uint64_t kMaxIconPage = 200;
// The nesting the renderer composites; deeper paths draw nothing.
inline constexpr std::size_t kMaxInstancePath = 2;

struct NodeListing {
  std::vector<protocol::NodeView> rows;
  std::uint64_t left_out = 0;
};

// One node's row at a depth; none leaves the node and its subtree out.
using NodeDescriber =
    std::function<std::optional<protocol::NodeView>(const domain::NodeId& node, std::uint8_t depth)>;

[[nodiscard]] std::uint8_t saturating_depth(std::uint64_t depth);
// Ancestors of `node` below the scene root (0 for the root's children).
[[nodiscard]] std::uint64_t depth_below_root(const domain::Scene& scene, const domain::NodeId& node);

// Depth-first, parents first, in document order: `start` itself when
// `include_start`, else its children, at most 500 rows kept and the rest
// counted. Nothing for a start the scene lacks.
[[nodiscard]] NodeListing describe_subtree(const domain::Scene& drawn, const domain::NodeId& start,
                                           bool include_start, const NodeDescriber& describe);

// The node's row from what the scene record holds alone (identity, tree,
// transform, appearance flags); none for a node the scene lacks.
[[nodiscard]] std::optional<protocol::NodeView> least_node_row(const domain::Scene& scene, const domain::NodeId& id,
                                                               std::uint8_t depth);

// The built-in icons whose names hold `query` (ASCII letters compared in
// lower case): the count of all, and the page from `offset` of at most
// min(limit, 200) names.
[[nodiscard]] protocol::Reply icon_page(std::string_view query, std::uint64_t offset, std::uint64_t limit);

// The fixed capability report as the reply carries it.
[[nodiscard]] protocol::Reply capability_reply();

class DocumentSession;

// What the read queries ask of the editor; `RequestDispatcher` implements it.
class ReadHost {
 public:
  // The project record the "libraries" and "project" reads answer.
  [[nodiscard]] virtual protocol::Reply project_context() const = 0;
  // Whether requests beyond the welcome screen's own are served now.
  [[nodiscard]] virtual bool control_gate_open() const = 0;
  [[nodiscard]] virtual protocol::Reply diagnostics_report() = 0;
  // The events a client's status view needs.
  [[nodiscard]] virtual protocol::Reply status_capture() = 0;
  // Whether a native window with its GPU is up to capture.
  [[nodiscard]] virtual bool capture_surface_up() const = 0;
  [[nodiscard]] virtual protocol::PrototypeSnapshot playback_snapshot() const = 0;

 protected:
  ~ReadHost() = default;
};

class ReadQueries {
 public:
  ReadQueries(ReadHost& host, const DocumentSession& session, const camera::Camera2d& camera,
              const std::optional<image_assets::ImageAssets>& image_assets,
              const std::shared_ptr<const application::documents::DocumentStore>& document_store,
              AgentTurnLookup turn_state)
      : host_(host),
        session_(session),
        camera_(camera),
        image_assets_(image_assets),
        document_store_(document_store),
        turn_state_(std::move(turn_state)) {}
  ReadQueries(const ReadQueries&) = delete;
  ReadQueries& operator=(const ReadQueries&) = delete;

  // One query answered; never changes the document, the selection or the
  // version.
  [[nodiscard]] protocol::Reply answer(const protocol::ReadRequest& query);
  // A node's interactions in the open 2D scene.
  [[nodiscard]] protocol::Reply interactions_reply(const domain::NodeId& node) const;
  // What a request of the named client (none: no client named itself) aims
  // at in the open 2D scene, to be highlighted once it is served: its
  // nodes, the whole scene (no nodes), or none.
  [[nodiscard]] std::optional<FlashTarget> control_targets(const protocol::Request& request,
                                                           const std::optional<std::string>& client_name) const;

 private:
  // The scene list with the open scene's id.
  [[nodiscard]] protocol::Reply scene_list() const;
  // One row per style in table order; `subject` set when it names one.
  [[nodiscard]] protocol::Reply style_rows(const std::optional<domain::StyleId>& subject) const;
  // The nodes of the open scene below `under` (the root when none), as a
  // "nodes" event; refused when the open scene lacks `under`.
  [[nodiscard]] protocol::Reply node_listing(const std::optional<domain::NodeId>& under) const;
  // The nodes of the scene an instance path draws (outermost first).
  [[nodiscard]] protocol::Reply instance_nodes(const std::vector<domain::NodeId>& path) const;
  // The direct instances of a scene.
  [[nodiscard]] protocol::Reply scene_instances(const domain::SceneId& scene) const;
  // One node's listing row as `drawn` shows it.
  [[nodiscard]] std::optional<protocol::NodeView> node_row(const domain::Scene& drawn, const domain::NodeId& node,
                                                           std::uint8_t depth) const;
  // The selection's rows.
  [[nodiscard]] protocol::Event picked_rows() const;
  // A path node's geometry.
  [[nodiscard]] protocol::Reply path_reply(const domain::NodeId& node) const;
  // An image asset's readiness.
  [[nodiscard]] protocol::Reply asset_status(const domain::AssetId& asset) const;
  // The comment threads of one state ("open", "resolved", "all") of a
  // scene or of every scene.
  [[nodiscard]] protocol::Reply comment_threads(const std::string& state,
                                                const std::optional<domain::SceneId>& scene) const;

  ReadHost& host_;
  const DocumentSession& session_;
  const camera::Camera2d& camera_;
  const std::optional<image_assets::ImageAssets>& image_assets_;
  const std::shared_ptr<const application::documents::DocumentStore>& document_store_;
  AgentTurnLookup turn_state_;
};

}  // namespace florn::renderer::window
