// Image work on the main thread: starting an image or SVG import for a
// control request or a canvas placement, the image worker's results (imports,
// SVG imports, the document's asset workspace, image loads), files chosen in
// the image panel, and feeding the worker the loads the open scene needs.
// The colour picker's image fill and screen samples are picker/.

#include <algorithm>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/mesh.hpp"
#include "editor/editor_window.hpp"
#include "editor/present/present_window.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "editor/input/approved_root_paths.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::uint64_t kLastRevision = std::numeric_limits<std::uint64_t>::max();

protocol::Reply refused(std::string_view text) { return protocol::Reply::refused(std::string(text)); }

bool is_refusal(const protocol::Reply& reply) { return std::holds_alternative<protocol::Reply::Refused>(reply.value); }

const std::string& refusal_text(const protocol::Reply& reply) {
  return std::get<protocol::Reply::Refused>(reply.value).message;
}

bool is_ready(const std::optional<image_assets::ImageAssets>& assets, const domain::AssetId& id) {
  return assets && std::holds_alternative<image_assets::ImageAssetStatus::Ready>(assets->status(id).kind);
}

// Whether a read of `id` is for the Present window alone: the image is
// ready, and no waiting export needs it (an export has every image read
// again, and admitted, for itself).
bool for_present_alone(const std::optional<image_assets::ImageAssets>& assets,
                       const std::set<domain::AssetId>& export_images, const domain::AssetId& id) {
  return is_ready(assets, id) && !export_images.contains(id);
}

// Hands decoded pixels to the Present window's renderer unless it holds or
// refused them already; a window without a renderer takes none.
void upload_to_present(PresentWindow* present, const domain::AssetId& id,
                       const application::images::DecodedImage& image) {
  if (present == nullptr || !present->images.lacks(id)) return;
  if (!present->gpu) return present->images.refused(id);
  auto uploaded = present->gpu->upload_image(id, image);
  if (!uploaded) return present->images.refused(id);
  present->images.uploaded(id, *uploaded);
}

protocol::Request command_request(protocol::Command command) {
  return protocol::Request{std::move(command)};
}

// The image payloads and image paints of a node (meshes and environments
// hold other kinds of asset).
void add_image_assets(const domain::Node& node, std::set<domain::AssetId>& out) {
  if (std::holds_alternative<domain::Mesh>(node.data.kind) ||
      std::holds_alternative<domain::Environment>(node.data.kind)) {
    return;
  }
  for (const domain::AssetId& id : node.data.referenced_assets()) out.insert(id);
}

// The images of the 2D scenes the meshes of `scene` sample as their material
// textures, which are drawn one texel per scene unit.
void add_material_images(const domain::Document& document, const domain::Scene& scene,
                         std::set<domain::AssetId>& out) {
  std::set<domain::SceneId> bound;
  for (const auto& entry : scene.nodes()) {
    const auto* mesh = entry.node->data.get_if<domain::Mesh>();
    if (mesh == nullptr) continue;
    if (const auto* texture = std::get_if<domain::TextureSource::Scene>(&mesh->material.base_color_texture.kind)) {
      bound.insert(texture->scene);
    }
  }
  for (const domain::Scene& material : document.scenes()) {
    if (!bound.contains(material.id()) || material.kind() != domain::SceneKind::TwoD) continue;
    const domain::MaybeOwnedScene drawn = document.drawn(material, domain::Overrides{});
    collect_display_list_assets(document, scene_draw::draw_list_for(*drawn, drawn->root()), 1, out, 1.0F);
  }
}

}  // namespace

// ------------------------------------------------------------ start import

void EditorWindow::start_image_import(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  if (const auto* png = std::get_if<protocol::Request::PngImport>(&event.envelope.request.value)) {
    return start_image_import(png->import, event.envelope.version, std::move(request), ImageImportKind::Raster);
  }
  const auto& svg = std::get<protocol::Request::SvgImport>(event.envelope.request.value);
  start_image_import(svg.import, event.envelope.version, std::move(request), ImageImportKind::Svg);
}

void EditorWindow::start_image_import(const protocol::ImageImport& import,
                                      const std::optional<protocol::ProjectVersion>& version, PendingRequest request,
                                      ImageImportKind kind) {
  const auto refuse = [&](std::string text) {
    if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    control_.answer(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  const std::string_view word = image_import_word(kind);
  if (screens_.playback().running) return refuse(fmt::format("{} import is disabled during prototype playback", word));
  if (!version) return refuse("invalid request envelope");
  if (*version != project_version()) return refuse("stale project version");
  if (session_.revision() == kLastRevision) return refuse(MutationError::RevisionExhausted{}.message());
  if (gizmo_drag_) return refuse(MutationError::GizmoDrag{}.message());
  // The colour picker's image fill is the interface's own raster import.
  if (work_.pending_persistence() || work_.pending_image_import() || work_.pending_image_store() ||
      local_image_placement_) {
    return refuse("another asynchronous operation is in progress");
  }
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD) {
    return refuse(fmt::format("{} can only be imported into a 2D scene", word));
  }
  if (!image_assets_) {
    if (work_.workspace_failure())
      return refuse(fmt::format("the image asset workspace is unavailable: {}", *work_.workspace_failure()));
    return refuse("the image asset workspace is not ready");
  }
  if (!work_.image_worker()) return refuse("the image worker is unavailable");
  if (scene == nullptr) return refuse("no scene is open");
  const domain::NodeId parent = import.parent.value_or(scene->root());
  const domain::Node* parent_node = scene->node(parent);
  if (parent_node == nullptr) return refuse(fmt::format("node {} is not in this scene", parent.debug()));
  if (import.index > parent_node->children.size()) {
    return refuse(fmt::format("sibling index {} is past the parent child count {}", import.index,
                              parent_node->children.size()));
  }
  const OperationContext context = operation_context();
  image_assets::ImportJob job{import.root, import.path, image_workspace_, image_project_context(context),
                              image_assets_->generation()};
  if (kind == ImageImportKind::Svg) {
    auto submitted = work_.submit(ImageJob{image_assets::SvgImportJob{std::move(job)}});
    if (!submitted) return refuse(std::string(image_queue_error(submitted.error().reason)));
  } else {
    auto submitted = work_.submit(ImageJob{std::move(job)});
    if (!submitted) return refuse(std::string(raster_import_queue_error(submitted.error().reason)));
  }
  work_.pending_image_import() = PendingImageImport{std::move(request),
                                                    kind,
                                                    import.name.empty() ? "Image" : import.name,
                                                    context,
                                                    image_assets_->generation(),
                                                    *session_.open_scene(),
                                                    parent,
                                                    import.index,
                                                    import.x,
                                                    import.y,
                                                    false};
}

void EditorWindow::answer_image_operation(PendingRequest request, protocol::Reply reply) {
  if (is_refusal(reply)) spdlog::warn("image operation refused reason={}", refusal_text(reply));
  auto sent = request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), project_version()}});
  if (!sent) spdlog::debug("an image control client left before its reply");
  if (request.claim) request.claim->move(ClaimState::Claimed, ClaimState::Done);
}

void EditorWindow::await_image_file(ImagePickerRequest request) { image_picker_request_ = std::move(request); }

// ------------------------------------------------------------ image events

void EditorWindow::handle_image_event(ImageOutcome outcome) {
  std::visit(base::Overloaded{
                 [&](image_assets::ImportOutcome& imported) { finish_image_import(std::move(imported)); },
                 [&](image_assets::SvgOutcome& svg) { finish_svg_import(std::move(svg)); },
                 [&](image_assets::WorkspaceOutcome& workspace) { adopt_workspace(std::move(workspace)); },
                 [&](image_assets::LoadOutcome& loaded) { finish_image_load(std::move(loaded)); },
             },
             outcome);
  drain_image_requests();
}

void EditorWindow::finish_image_import(image_assets::ImportOutcome outcome) {
  // The colour picker's image fill is answered first (it is only started
  // while no control import waits).
  if (local_image_placement_) return finish_picker_image(std::move(outcome));
  if (!work_.pending_image_import() || work_.pending_image_import()->kind != ImageImportKind::Raster) return;
  PendingImageImport pending = std::move(*work_.pending_image_import());
  work_.pending_image_import().reset();
  const auto answer = [&](protocol::Reply reply) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    answer_image_operation(std::move(pending.request), std::move(reply));
  };
  if (screens_.playback().running)
    return answer(refused("image import completion was discarded during prototype playback"));
  if (image_project_context(pending.context) != outcome.context || pending.generation != outcome.generation ||
      pending.context != operation_context()) {
    return answer(refused("stale project version"));
  }
  if (pending.pointer && (!session_.open_scene() || *session_.open_scene() != pending.scene || tool_ != protocol::Tool::Image)) {
    return answer(refused("stale image placement"));
  }
  if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  protocol::Reply reply = place_imported_image(pending, std::move(outcome));
  if (pending.pointer && session_.gesture()) abandon_gesture();
  answer_image_operation(std::move(pending.request), std::move(reply));
}

protocol::Reply EditorWindow::place_imported_image(const PendingImageImport& pending,
                                                   image_assets::ImportOutcome outcome) {
  if (!image_assets_) return refused("the image asset workspace is unavailable");
  auto admitted = image_assets_->admit_import(image_project_context(pending.context), std::move(outcome));
  auto* current = std::get_if<image_assets::ImportOutcome>(&admitted);
  if (current == nullptr) return refused("stale image workspace generation");
  if (!current->imported) return refused(current->imported.error().message());
  image_assets::ImportedImage& imported = *current->imported;

  domain::Image image;
  image.asset = imported.id;
  image.size = {static_cast<float>(imported.image.width()), static_cast<float>(imported.image.height())};
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = pending.name;
  node.data = domain::NodeData{image};
  node.transform.translation = base::Vec3{pending.x, pending.y, 0.0F};
  const domain::NodeId id = node.id;
  if (pending.pointer) {
    protocol::Reply begun = control(command_request(protocol::Command::BeginGesture{}));
    if (is_refusal(begun)) return begun;
  }
  auto inserted = apply_command(domain::command::InsertNode{pending.scene, pending.parent, pending.index, node});
  if (!inserted) return refused(inserted.error().message());
  if (pending.pointer) {
    protocol::Reply committed = control(command_request(protocol::Command::CommitGesture{}));
    if (is_refusal(committed)) {
      abandon_gesture();
      return committed;
    }
    session_.put_selection({id});
    (void)control(command_request(protocol::Command::SelectTool{protocol::Tool::Select}));
  }
  admit_decoded_image(imported.id, std::move(imported.image));
  document_changed();
  return protocol::Reply{protocol::Reply::Batched{{id}}};
}

void EditorWindow::finish_svg_import(image_assets::SvgOutcome outcome) {
  if (!work_.pending_image_import()) return;
  PendingImageImport pending = std::move(*work_.pending_image_import());
  work_.pending_image_import().reset();
  const auto answer = [&](protocol::Reply reply) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    answer_image_operation(std::move(pending.request), std::move(reply));
  };
  if (pending.kind != ImageImportKind::Svg || image_project_context(pending.context) != outcome.context ||
      pending.generation != outcome.generation || pending.context != operation_context() || !image_assets_ ||
      image_assets_->generation() != pending.generation || screens_.playback().running) {
    return answer(refused("stale SVG import"));
  }
  if (!outcome.imported) return answer(refused(outcome.imported.error()));
  const domain::Scene* scene = session_.document().scene(pending.scene);
  const domain::Node* parent = scene != nullptr ? scene->node(pending.parent) : nullptr;
  if (parent == nullptr || pending.index > parent->children.size()) {
    return answer(refused("SVG parent or sibling index is no longer valid"));
  }
  application::svg::SvgPlacement placement =
      outcome.imported->placement(pending.scene, pending.parent, pending.index, pending.name, pending.x, pending.y);
  const domain::NodeId root = placement.root;
  auto applied = apply_command(std::move(placement.command));
  if (!applied) return answer(refused(applied.error().message()));
  answer(protocol::Reply{protocol::Reply::Batched{{root}}});
}

void EditorWindow::adopt_workspace(image_assets::WorkspaceOutcome outcome) {
  // A new, opened or imported document waiting for its workspace.
  if (adopt_prepared_store(outcome)) return;
  // The workspace the run asked for at start: the current document's own.
  if (!work_.workspace_creating() || outcome.generation != work_.workspace_generation()) return;
  // A document the welcome screen opened meanwhile was installed without a
  // workspace of its own (its generation did not move): this one serves
  // it, in front of the source it already reads, rather than leaving it
  // without an image store and the start-up wait open for good.
  const bool replaced = outcome.context != image_project_context(operation_context());
  work_.workspace_creating() = false;
  if (!outcome.workspace) {
    work_.workspace_failure() = std::move(outcome.workspace.error());
    return;
  }
  work_.workspace_failure().reset();
  std::shared_ptr<const application::assets::AssetWorkspace> workspace = std::move(*outcome.workspace);
  image_workspace_ = workspace;
  image_assets_ = image_assets::ImageAssets::new_at(outcome.generation, std::move(workspace),
                                                    replaced ? asset_source_ : nullptr);
  set_asset_source(replaced ? image_assets_->loader() : image_workspace_);
  work_.image_requests().clear();
  mark_missing_image_assets();
  refresh_image_assets();
}

void EditorWindow::finish_image_load(image_assets::LoadOutcome outcome) {
  if (outcome.generation != work_.workspace_generation()) return;
  // Read again for the Present window, which lacks it: the window's own
  // device and the store keep what they have.
  const bool again = for_present_alone(image_assets_, work_.export_images(), outcome.id);
  if (outcome.image) {
    work_.export_images().erase(outcome.id);
    if (again) {
      upload_to_present(screens_.present().get(), outcome.id, *outcome.image);
    } else {
      admit_decoded_image(outcome.id, std::move(*outcome.image));
    }
    if (work_.pending_export() && work_.pending_export()->phase == ExportPhase::Preparing &&
        work_.pending_export()->dependencies.contains(outcome.id)) {
      work_.pending_export()->ready.insert(outcome.id);
    }
  } else if (again) {
    if (screens_.present()) screens_.present()->images.refused(outcome.id);
  } else if (image_assets_) {
    image_assets_->mark_error(outcome.id, std::move(outcome.image.error()));
  }
  exports_.continue_pending_export();
  request_redraw();
}

// --------------------------------------------------------- chosen files

void EditorWindow::handle_image_file_chosen(ImageFileChosenEvent event) {
  if (picker_image_file_chosen(event)) return;
  const auto refuse = [](std::string_view reason) { spdlog::warn("image placement refused reason={}", reason); };
  if (!image_picker_request_ || image_picker_request_->token != event.token) return refuse("stale image picker");
  ImagePickerRequest picker = std::move(*image_picker_request_);
  image_picker_request_.reset();
  if (!event.path) return;
  if (picker.context != operation_context() || !session_.open_scene() || *session_.open_scene() != picker.scene ||
      tool_ != protocol::Tool::Image || session_.gesture() || work_.pending_persistence() ||
      work_.pending_image_import()) {
    return refuse("stale image placement");
  }
  const std::optional<PackageLocator> located = approved_root_relative(picker.roots, *event.path);
  if (!located) return refuse("ImportPathNotApprovedOrUnavailable");
  const domain::Scene* scene = session_.document().scene(picker.scene);
  if (scene == nullptr) return refuse("stale image placement");
  protocol::ImageImport import;
  import.root = located->root;
  import.path = located->relative;
  import.parent = scene->root();
  import.index = scene->node(scene->root())->children.size();
  import.x = picker.x;
  import.y = picker.y;
  import.name = "Image";
  auto [reply, replies] = base::channel<protocol::ControlOutcome>();
  start_image_import(import, project_version(), PendingRequest{std::move(reply), protocol::ControlClaim::posted()},
                     ImageImportKind::Raster);
  if (work_.pending_image_import()) {
    work_.pending_image_import()->pointer = true;
    return;
  }
  auto answered = replies.try_recv();
  if (!answered) return;
  const protocol::Reply* answer = std::visit([](const auto& outcome) { return &outcome.reply; }, answered->value);
  if (is_refusal(*answer)) refuse(refusal_text(*answer));
}

// ------------------------------------------------------- visible images

// What the view draws: the playing screen's list, else the open scene's
// canvas list at the canvas zoom (so only what the view shows, and
// instances two deep where they are at least 8 device pixels). A 3D scene
// has an empty canvas list, so the image nodes and fills it holds, which
// its frame never draws, are not asked for.
std::set<domain::AssetId> EditorWindow::visible_image_assets() const {
  std::set<domain::AssetId> visible;
  if (screens_.playback().running && screens_.playback().screen) {
    collect_display_list_assets(session_.document(), *screens_.playback().screen->list, 0, visible,
                                screens_.playback().screen->scale);
    return visible;
  }
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return visible;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    add_material_images(session_.document(), *scene, visible);
    return visible;
  }
  const auto drawn = session_.document().drawn(*scene, domain::Overrides{});
  collect_display_list_assets(session_.document(), scene_draw::collect(*drawn, camera_), 0, visible, camera_.zoom);
  return visible;
}

void EditorWindow::request_visible_images(std::set<domain::AssetId> visible) {
  std::erase_if(work_.image_requests(), [&](const domain::AssetId& id) {
    return !visible.contains(id) && !work_.export_images().contains(id);
  });
  if (!image_assets_) return;
  const auto queue = [&](const domain::AssetId& id) {
    if (std::find(work_.image_requests().begin(), work_.image_requests().end(), id) == work_.image_requests().end()) {
      work_.image_requests().push_back(id);
    }
  };
  for (const domain::AssetId& id : visible) {
    if (std::holds_alternative<image_assets::ImageAssetStatus::Unloaded>(image_assets_->status(id).kind)) queue(id);
  }
  // What the Present window shows but its renderer was never handed: the
  // pixels went to the window's device before it opened, or it evicted them.
  if (screens_.present()) {
    const auto ready = [&](const domain::AssetId& id) { return is_ready(image_assets_, id); };
    for (const domain::AssetId& id : screens_.present()->images.wanted(visible, ready)) queue(id);
  }
}

void EditorWindow::mark_missing_image_assets() {
  if (!image_assets_) return;
  std::set<domain::AssetId> used;
  for (const domain::Scene& scene : session_.document().scenes()) {
    const auto drawn = session_.document().drawn(scene, domain::Overrides{});
    for (const auto& entry : drawn->nodes()) add_image_assets(*entry.node, used);
  }
  std::vector<domain::AssetId> missing;
  for (const domain::AssetId& id : used) {
    // A read of no bytes: only "not there" counts.
    auto probe = image_assets_->loader()->load_bounded(id, 0);
    if (!probe && probe.error().is<application::assets::AssetError::Missing>()) missing.push_back(id);
  }
  for (const domain::AssetId& id : missing) {
    image_assets_->mark_error(id, application::images::ImageAssetError{application::images::ImageAssetError::Missing{}});
  }
}

void EditorWindow::drain_image_requests() {
  using application::images::ImageAssetError;
  while (!work_.image_requests().empty()) {
    const domain::AssetId id = work_.image_requests().front();
    work_.image_requests().pop_front();
    if (!image_assets_) return;
    // A ready image is read again for the Present window alone, while it
    // lacks it: its status stays, and what fails here fails for that
    // window only.
    const bool again = for_present_alone(image_assets_, work_.export_images(), id);
    if (again && !(screens_.present() && screens_.present()->images.lacks(id))) continue;
    const auto fail = [&] {
      if (!again) {
        image_assets_->mark_error(id, ImageAssetError{ImageAssetError::Read{"the image worker is unavailable"}});
      } else if (screens_.present()) {
        screens_.present()->images.refused(id);
      }
    };
    if (!again) image_assets_->mark_loading(id);
    if (!work_.image_worker()) {
      fail();
      continue;
    }
    auto submitted =
        work_.submit(ImageJob{image_assets::LoadJob{image_assets_->loader(), work_.workspace_generation(), id}});
    if (submitted) return;
    if (submitted.error().reason == SubmitRefusal::QueueFull) {
      if (!again) image_assets_->unload(id);
      work_.image_requests().push_front(id);
      return;
    }
    fail();
  }
}

void EditorWindow::refresh_image_assets() {
  request_visible_images(visible_image_assets());
  drain_image_requests();
}

void EditorWindow::admit_decoded_image(const domain::AssetId& id, application::images::DecodedImage image) {
  using application::images::ImageAssetError;
  if (gpu_) {
    auto uploaded = gpu_->upload_image(id, image);
    if (!uploaded) {
      if (const auto* edge = std::get_if<ImageEdgeRefusal>(&uploaded.error())) {
        if (image_assets_) {
          image_assets_->mark_error(id, ImageAssetError{ImageAssetError::AdapterLimit{edge->width, edge->height,
                                                                                       edge->limit}});
        }
        return;
      }
      const auto& budget = std::get<ImageBudgetRefusal>(uploaded.error());
      if (image_assets_) {
        image_assets_->mark_error(id, ImageAssetError{ImageAssetError::CacheLimit{budget.needed, budget.budget}});
      }
      return;
    }
    // The Present window draws with its own device.
    upload_to_present(screens_.present().get(), id, image);
    if (auto held = work_.held_images().images.find(id); held != work_.held_images().images.end()) {
      work_.held_images().total -= std::min<std::uint64_t>(work_.held_images().total, held->second.pixels.size());
      work_.held_images().images.erase(held);
    }
    if (!image_assets_) return;
    for (const domain::AssetId& evicted : *uploaded) image_assets_->unload(evicted);
    image_assets_->mark_ready(id, image_assets::ImageMetadata::of(image));
    return;
  }
  if (!image_assets_) return;
  const auto held = work_.held_images().images.find(id);
  const std::uint64_t before = held == work_.held_images().images.end() ? 0 : held->second.pixels.size();
  std::uint64_t total = work_.held_images().total - std::min(work_.held_images().total, before);
  const std::uint64_t bytes = image.rgba().size();
  total = total > std::numeric_limits<std::uint64_t>::max() - bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                    : total + bytes;
  if (total > HeldImages::budget) {
    image_assets_->mark_error(id, ImageAssetError{ImageAssetError::CacheLimit{total, HeldImages::budget}});
    return;
  }
  const image_assets::ImageMetadata metadata = image_assets::ImageMetadata::of(image);
  work_.held_images().images.insert_or_assign(
      id, HeldImage{application::images::PixelBuffer::copy_of(image.rgba()), image.width(), image.height()});
  work_.held_images().total = total;
  image_assets_->mark_ready(id, metadata);
}

void EditorWindow::admit_held_images() {
  std::map<domain::AssetId, HeldImage> held = std::move(work_.held_images().images);
  work_.held_images() = {};
  for (auto& [id, image] : held) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(image.width, image.height, std::move(image.pixels));
    if (decoded) admit_decoded_image(id, std::move(*decoded));
  }
}

}  // namespace florn::renderer::window
