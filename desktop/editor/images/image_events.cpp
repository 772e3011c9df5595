// Image work on the main thread: starting an image or SVG import for a
// control request or a canvas placement, the image worker's results (imports,
// SVG imports, the document's asset workspace, image loads) and files chosen
// in the image panel. What the view loads is `ImageStore`'s
// (image_store.cpp); the colour picker's image fill and screen samples are
// picker/.

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/command/command.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/user_event.hpp"
#include "editor/images/image_store.hpp"
#include "editor/images/image_imports.hpp"
#include "editor/welcome/approved_root_paths.hpp"
#include "editor/screens/playback.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/workers/background_work.hpp"
#include "protocol/lookups/editor_lookups.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

protocol::Reply refused(std::string_view text) { return protocol::Reply::refused(std::string(text)); }

protocol::Request command_request(protocol::Command command) {
  return protocol::Request{std::move(command)};
}

}  // namespace

// ------------------------------------------------------------ start import

void ImageImports::start_image_import(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  if (const auto* png = std::get_if<protocol::Request::PngImport>(&event.envelope.request.value)) {
    return start_image_import(png->import, event.envelope.version, std::move(request), ImageImportKind::Raster);
  }
  // `std::get` throws for any other kind of request, so callers may hand over only PNG and SVG
  // imports.
  const auto& svg = std::get<protocol::Request::SvgImport>(event.envelope.request.value);
  start_image_import(svg.import, event.envelope.version, std::move(request), ImageImportKind::Svg);
}

// Runs all its checks before submitting the job, so a refused import leaves nothing queued and
// nothing pending. An accepted one is not answered here: its request waits in the pending import
// until the worker's outcome reaches `finish_image_import` or `finish_svg_import`.
void ImageImports::start_image_import(const protocol::ImageImport& import,
                                      const std::optional<protocol::ProjectVersion>& version, PendingRequest request,
                                      ImageImportKind kind) {
  const auto refuse = [&](std::string text) {
    // Only a request still Posted is answered; one whose claim has moved on gets no reply from
    // here. The lambda moves `request` away, so each use must be followed by a return and come
    // before the request is held below.
    if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    control_.answer(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  const std::string_view word = image_import_word(kind);
  if (playback_.running) return refuse(fmt::format("{} import is disabled during prototype playback", word));
  if (!version) return refuse("invalid request envelope");
  if (*version != context_.session.project_version()) return refuse("stale project version");
  if (session_.revision_exhausted()) return refuse(MutationError::RevisionExhausted{}.message());
  if (window_.gizmo_drag) return refuse(MutationError::GizmoDrag{}.message());
  // The colour picker's image fill is the interface's own raster import.
  if (work_.pending_persistence() || work_.pending_image_import() || work_.pending_image_store() ||
      pickers_.image_fill_waits()) {
    return refuse("another asynchronous operation is in progress");
  }
  // A missing scene passes the 3D check and is refused further down, ahead of the first use of the
  // pointer.
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD) {
    return refuse(fmt::format("{} can only be imported into a 2D scene", word));
  }
  if (!images_.assets()) {
    // A workspace that failed for good is told apart from one still being made, which a client may
    // simply wait for.
    if (work_.workspace_failure())
      return refuse(fmt::format("the image asset workspace is unavailable: {}", *work_.workspace_failure()));
    return refuse("the image asset workspace is not ready");
  }
  if (!work_.image_worker()) return refuse("the image worker is unavailable");
  if (scene == nullptr) return refuse("no scene is open");
  const domain::NodeId parent = import.parent.value_or(scene->root());
  const domain::Node* parent_node = scene->node(parent);
  if (parent_node == nullptr) return refuse(fmt::format("node {} is not in this scene", parent.debug()));
  // An index equal to the child count is allowed and appends: with three children, 0 to 3 are
  // valid and 4 is refused.
  if (import.index > parent_node->children.size()) {
    return refuse(fmt::format("sibling index {} is past the parent child count {}", import.index,
                              parent_node->children.size()));
  }
  // The context and the store's generation go into both the job and the pending import. Comparing
  // the two when the outcome arrives shows whether it still belongs to this request and this
  // document.
  const OperationContext context = context_.session.operation_context();
  image_assets::ImportJob job{import.root, import.path, images_.workspace(), image_project_context(context),
                              images_.assets()->generation()};
  if (kind == ImageImportKind::Svg) {
    auto submitted = work_.submit(ImageJob{image_assets::SvgImportJob{std::move(job)}});
    if (!submitted) return refuse(std::string(image_queue_error(submitted.error().reason)));
  } else {
    auto submitted = work_.submit(ImageJob{std::move(job)});
    if (!submitted) return refuse(std::string(raster_import_queue_error(submitted.error().reason)));
  }
  // Held only after the queue has taken the job. Held earlier, a refused submission would leave a
  // pending import behind, and every later import would be turned away as another operation in
  // progress.
  work_.hold(PendingImageImport{std::move(request),
                                                    kind,
                                                    import.name.empty() ? "Image" : import.name,
                                                    context,
                                                    images_.assets()->generation(),
                                                    *session_.open_scene(),
                                                    parent,
                                                    import.index,
                                                    import.x,
                                                    import.y,
                                                    false});
}

// Expects the caller to have moved the claim to Claimed already, and moves it to Done whether or
// not the client was still there to receive the reply. The version is the caller's, read when it
// answers, so that a successful edit is reported with the version it led to.
void answer_image_operation(PendingRequest request, protocol::Reply reply, const protocol::ProjectVersion& version) {
  if (const auto* refused = reply.refusal()) spdlog::warn("image operation refused reason={}", refused->message);
  auto sent =
      request.reply.send(protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), version}});
  if (!sent) spdlog::debug("an image control client left before its reply");
  if (request.claim) request.claim->move(ClaimState::Claimed, ClaimState::Done);
}

// Replaces a request already waiting, whose answer then no longer matches by token.
void ImageImports::await_image_file(ImagePickerRequest request) { image_picker_request_ = std::move(request); }

// Covers both halves of a placement, the wait for a chosen file and the wait for the worker, and
// also imports that a control client started.
bool ImageImports::image_waiting() const {
  return image_picker_request_.has_value() || work_.pending_image_import().has_value();
}

// ------------------------------------------------------------ image events

// Each outcome arrives as a posted event, and the window draws a frame after
// every posted event: what an outcome changed needs no frame of its own.
void ImageImports::handle_image_event(ImageOutcome outcome) {
  std::visit(base::Overloaded{
                 [&](image_assets::ImportOutcome& imported) { finish_image_import(std::move(imported)); },
                 [&](image_assets::SvgOutcome& svg) { finish_svg_import(std::move(svg)); },
                 [&](image_assets::WorkspaceOutcome& workspace) { adopt_workspace(std::move(workspace)); },
                 [&](image_assets::LoadOutcome& loaded) {
                   // Leaves only this lambda; the drain after the visit still runs.
                   if (!images_.finish_load(std::move(loaded))) return;
                   host_.continue_pending_export();
                 },
             },
             outcome);
  images_.drain();
}

void ImageImports::finish_image_import(image_assets::ImportOutcome outcome) {
  // The colour picker's image fill is answered first (it is only started
  // while no control import waits).
  if (pickers_.image_fill_waits()) return pickers_.finish_picker_image(std::move(outcome));
  // An outcome that no raster import waits for is dropped, and a pending SVG import stays in place
  // for its own outcome.
  if (!work_.pending_image_import() || work_.pending_image_import()->kind != ImageImportKind::Raster) return;
  // Taken out before the checks, so every path below, refusals included, frees the slot for the
  // next import.
  PendingImageImport pending = std::move(*work_.take_pending_image_import());
  const auto answer = [&](protocol::Reply reply) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    answer_image_operation(std::move(pending.request), std::move(reply), context_.session.project_version());
  };
  if (playback_.running)
    return answer(refused("image import completion was discarded during prototype playback"));
  // The first two comparisons tie the outcome to this pending import; the third catches a document
  // that has moved on since the job was submitted.
  if (image_project_context(pending.context) != outcome.context || pending.generation != outcome.generation ||
      pending.context != context_.session.operation_context()) {
    return answer(refused("stale project version"));
  }
  // A placement by pointer also needs its scene still open and the Image tool still chosen. An
  // import from a control client names its parent itself and skips this.
  if (pending.pointer &&
      (!session_.open_scene() || *session_.open_scene() != pending.scene || window_.tool != protocol::Tool::Image)) {
    return answer(refused("stale image placement"));
  }
  // Claimed before the document is touched, so a request that is no longer Posted changes nothing.
  if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  protocol::Reply reply = place_imported_image(pending, std::move(outcome));
  // The placement opens a gesture for a pointer import, and some of its failures return with that
  // gesture still open; it is ended here before the client is answered.
  if (pending.pointer && session_.gesture()) document_.abandon_gesture();
  answer_image_operation(std::move(pending.request), std::move(reply), context_.session.project_version());
}

protocol::Reply ImageImports::place_imported_image(const PendingImageImport& pending,
                                                   image_assets::ImportOutcome outcome) {
  if (!images_.assets()) return refused("the image asset workspace is unavailable");
  // Anything but an import outcome coming back means that the store did not accept it for its
  // present generation.
  auto admitted = images_.admit_import(image_project_context(pending.context), std::move(outcome));
  auto* current = std::get_if<image_assets::ImportOutcome>(&admitted);
  if (current == nullptr) return refused("stale image workspace generation");
  if (!current->imported) return refused(current->imported.error().message());
  image_assets::ImportedImage& imported = *current->imported;

  domain::Image payload;
  payload.asset = imported.id;
  // One pixel becomes one scene unit: a 640 × 480 file gives an image of size 640 × 480.
  payload.size = {static_cast<float>(imported.image.width()), static_cast<float>(imported.image.height())};
  // The image keeps the name of the file it came from; a name no stored
  // file could carry refuses the placement.
  auto named = protocol::image_with_source_name(std::move(payload), imported.name);
  if (!named) return refused(named.error().message());
  domain::Image image = std::move(*named);
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = pending.name;
  node.data = domain::NodeData{image};
  node.transform.translation = base::Vec3{pending.x, pending.y, 0.0F};
  const domain::NodeId id = node.id;
  if (pending.pointer) {
    // For a pointer placement the insertion runs inside a gesture of its own. If the insertion is
    // refused, this method returns with the gesture open and `finish_image_import` abandons it.
    protocol::Reply begun = requests_.control(command_request(protocol::Command::BeginGesture{}));
    if (begun.refusal() != nullptr) return begun;
  }
  auto inserted =
      document_.apply_command(domain::command::InsertNode{pending.scene, pending.parent, pending.index, node});
  if (!inserted) return refused(inserted.error().message());
  if (pending.pointer) {
    protocol::Reply committed = requests_.control(command_request(protocol::Command::CommitGesture{}));
    if (committed.refusal() != nullptr) {
      // A refused commit takes the insertion back, so no half-finished placement stays in the
      // document.
      document_.abandon_gesture();
      return committed;
    }
    // The new image is selected and the tool goes back to Select, so the next press does not place
    // another image. The tool change's reply is ignored, as the image is already committed.
    session_.put_selection({id});
    (void)requests_.control(command_request(protocol::Command::SelectTool{protocol::Tool::Select}));
  }
  // The decoded pixels are moved into the store only once the node is in the document; a refusal
  // above hands over none. `imported` must not be read for its pixels after this.
  images_.admit(imported.id, std::move(imported.image));
  document_.document_changed();
  return protocol::Reply{protocol::Reply::Batched{{id}}};
}

void ImageImports::finish_svg_import(image_assets::SvgOutcome outcome) {
  if (!work_.pending_image_import()) return;
  PendingImageImport pending = std::move(*work_.take_pending_image_import());
  const auto answer = [&](protocol::Reply reply) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    answer_image_operation(std::move(pending.request), std::move(reply), context_.session.project_version());
  };
  // Each mismatch gets the same stale answer: another kind of import, another context or
  // generation, a document that has changed, a store that is gone or replaced, or playback that
  // has started.
  if (pending.kind != ImageImportKind::Svg || image_project_context(pending.context) != outcome.context ||
      pending.generation != outcome.generation || pending.context != context_.session.operation_context() ||
      !images_.assets() || images_.assets()->generation() != pending.generation || playback_.running) {
    return answer(refused("stale SVG import"));
  }
  if (!outcome.imported) return answer(refused(outcome.imported.error()));
  // The scene and parent are looked up again by id, since no pointer from the start of the import
  // is kept, and the index is checked against the present child count.
  const domain::Scene* scene = session_.document().scene(pending.scene);
  const domain::Node* parent = scene != nullptr ? scene->node(pending.parent) : nullptr;
  if (parent == nullptr || pending.index > parent->children.size()) {
    return answer(refused("SVG parent or sibling index is no longer valid"));
  }
  application::svg::SvgPlacement placement =
      outcome.imported->placement(pending.scene, pending.parent, pending.index, pending.name, pending.x, pending.y);
  const domain::NodeId root = placement.root;
  auto applied = document_.apply_command(std::move(placement.command));
  if (!applied) return answer(refused(applied.error().message()));
  answer(protocol::Reply{protocol::Reply::Batched{{root}}});
}

void ImageImports::adopt_workspace(image_assets::WorkspaceOutcome outcome) {
  // A new, opened or imported document waiting for its workspace.
  if (host_.adopt_prepared_store(outcome)) return;
  // The workspace the run asked for at start: the current document's own.
  if (!work_.workspace_creating() || outcome.generation != work_.workspace_generation()) return;
  // A document the welcome screen opened meanwhile was installed without a
  // workspace of its own (its generation did not move): this one serves
  // it, in front of the source it already reads, rather than leaving it
  // without an image store and the start-up wait open for good.
  const bool replaced = outcome.context != image_project_context(context_.session.operation_context());
  // The recorded error is what later import requests are refused with while there is no asset
  // store.
  if (!outcome.workspace) {
    work_.workspace_failed(std::move(outcome.workspace.error()));
    return;
  }
  work_.workspace_installed(outcome.generation);
  std::shared_ptr<const application::assets::AssetWorkspace> workspace = std::move(*outcome.workspace);
  // For a replaced document the source it already reads is passed along and the store's loader
  // becomes the asset source; otherwise the workspace serves directly.
  images_.install(outcome.generation, std::move(workspace), replaced ? window_.asset_source : nullptr);
  host_.set_asset_source(replaced ? images_.assets()->loader() : images_.workspace());
  // Image requests made before the installation are forgotten, and the refresh comes last, when
  // the new source is in place.
  work_.clear_image_requests();
  images_.mark_missing();
  images_.refresh();
}

// --------------------------------------------------------- chosen files

void ImageImports::handle_image_file_chosen(ImageFileChosenEvent event) {
  // The colour picker shares the chooser, so it gets the first look at the answer.
  if (pickers_.picker_image_file_chosen(event)) return;
  const auto refuse = [](std::string_view reason) { spdlog::warn("image placement refused reason={}", reason); };
  // A stale answer leaves the waiting request alone, so the newer sheet can still answer it.
  if (!image_picker_request_ || image_picker_request_->token != event.token) return refuse("stale image picker");
  ImagePickerRequest picker = std::move(*image_picker_request_);
  // Cleared before the path is looked at: a sheet closed without a choice ends the wait quietly,
  // with no warning.
  image_picker_request_.reset();
  if (!event.path) return;
  // The editor goes on while the sheet is up, so the document, scene, tool or pending work may
  // differ from when it opened. The request is then refused rather than placed somewhere
  // unexpected.
  if (picker.context != context_.session.operation_context() || !session_.open_scene() ||
      *session_.open_scene() != picker.scene || window_.tool != protocol::Tool::Image || session_.gesture() ||
      work_.pending_persistence() || work_.pending_image_import()) {
    return refuse("stale image placement");
  }
  // The chosen path is turned into an approved root and a path relative to it, using the roots
  // listed when the sheet opened; a file under none of them is refused.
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
  // The placement goes through the same import path as a control client's, with a channel of its
  // own, so the same checks apply and a refusal can be read back here.
  auto [reply, replies] = base::channel<protocol::ControlOutcome>();
  start_image_import(import, context_.session.project_version(),
                     PendingRequest{std::move(reply), protocol::ControlClaim::posted()}, ImageImportKind::Raster);
  // No import was pending a few lines up, so one that is pending now is this one. Marking it as
  // placed by pointer brings in the gesture, the selection and the tool checks on completion. The
  // receiving end goes away with this return, and the later reply finds nobody, which is only
  // logged.
  if (work_.pending_image_import()) {
    work_.image_import_at_pointer();
    return;
  }
  // A refusal is sent before `start_image_import` returns, so it can be read without waiting.
  auto answered = replies.try_recv();
  if (!answered) return;
  const protocol::Reply* answer = std::visit([](const auto& outcome) { return &outcome.reply; }, answered->value);
  if (const auto* refused = answer->refusal()) refuse(refused->message);
}

}  // namespace florn::renderer::window
