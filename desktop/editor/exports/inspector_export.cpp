// The inspector's export section in `Exports`: which node it
// shows, its rows (settings, approved destinations, the status line), the
// fingerprint that ties a status line and a request to the view they were
// made from, and "export publish", which hands one export of the node to
// the same export road a control client takes. Its answer arrives on the
// desk's own channel and `poll_export_worker` turns it into the status.
// Each node has its own export path: the one typed for it, else its name in
// "exports"; a format chosen for it renames the path's extension.

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/hash/siphash.hpp"
#include "base/text/format.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/wire_names.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/exports/exports.hpp"
#include "editor/exports/export_roads.hpp"
#include "editor/context/fingerprint_bytes.hpp"
#include "editor/picker/pickers.hpp"

namespace florn::renderer::window {
namespace {

// The export row edit an Add export button or a row's control asks for,
// under the rows' view: a format (0 PNG, 1 JPEG, 2 WebP, 3 PDF), a scale or
// a suffix replaces that field of the row's setting; none for a row past
// the list or a format that is none of these.
std::optional<protocol::Property> export_row_property(const ui::Intent& intent, const InspectorExportRows& rows) {
  using P = protocol::Property;
  if (intent.is<ui::Intent::AddExport>()) return P{P::ExportAdd{rows.fingerprint, rows.settings.size()}};
  const auto* edit = intent.get_if<ui::Intent::EditExport>();
  if (edit == nullptr) return std::nullopt;
  if (edit->sub_kind == 1) return P{P::ExportRemove{rows.fingerprint, edit->index}};
  if (edit->index >= rows.settings.size()) return std::nullopt;
  domain::ExportSetting setting = rows.settings[static_cast<std::size_t>(edit->index)];
  if (edit->sub_kind == 2) {
    if (!(edit->value >= 0.0F && edit->value <= 3.0F) || std::trunc(edit->value) != edit->value) return std::nullopt;
    setting.format = static_cast<domain::ExportFormat>(static_cast<int>(edit->value));
  } else if (edit->sub_kind == 3 && edit->text) {
    setting.suffix = *edit->text;
  } else if (edit->sub_kind == 3) {
    setting.scale = edit->value;
  } else {
    return std::nullopt;
  }
  return P{P::ExportSetting{rows.fingerprint, edit->index, setting.format, setting.scale, setting.suffix}};
}

// `path` with its file's extension (what follows the last "." of its last
// component, added when there is none) made `format`'s.
std::string with_extension(std::string path, domain::ExportFormat format) {
  const std::size_t file = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (file == std::string::npos || dot > file)) path.resize(dot);
  return fmt::format("{}.{}", path, domain::to_wire(format));
}

// The file one export row publishes the node's shared path to: a path
// ending in a picture format's extension takes the row's own; any other
// ending is left for the export to refuse.
std::string row_export_path(std::string path, domain::ExportFormat format) {
  const std::size_t file = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (file != std::string::npos && dot < file)) return path;
  const std::string_view ending = std::string_view(path).substr(dot + 1);
  for (const domain::ExportFormat known :
       {domain::ExportFormat::Png, domain::ExportFormat::Jpeg, domain::ExportFormat::Webp, domain::ExportFormat::Pdf}) {
    if (ending == domain::to_wire(known)) return with_extension(std::move(path), format);
  }
  return path;
}

// The file a node is exported to until a path is typed for it: its name,
// made portable, in "exports", with its first setting's extension.
std::string default_export_path(const domain::Node& node) {
  std::string stem;
  for (std::size_t i = 0; i < node.name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(node.name[i]);
    // U+0080 to U+009F are control characters too: 0xC2 0x80 to 0xC2 0x9F.
    const bool c1 = byte == 0xC2 && i + 1 < node.name.size() && static_cast<unsigned char>(node.name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(node.name[i + 1]) <= 0x9F;
    if (c1) ++i;
    const bool unportable = c1 || byte < 0x20 || byte == 0x7F || std::string_view("<>:\"|?*/\\").contains(node.name[i]);
    stem.push_back(unportable ? '-' : node.name[i]);
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = "Export";
  return with_extension("exports/" + stem,
                        node.exports.empty() ? domain::ExportFormat::Png : node.exports.front().format);
}

}  // namespace

std::string Exports::inspector_export_path() const {
  const std::optional<domain::NodeId> target = inspector_export_target();
  if (!target) return {};
  const auto typed = form_.paths.find(*target);
  if (typed != form_.paths.end()) return typed->second;
  return default_export_path(*context_.session.document().scene(*context_.session.open_scene())->node(*target));
}

std::uint64_t Exports::export_context_fingerprint() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, context_.session.project_id().bytes);
  feed(bytes, context_.session.document().id().bytes());
  feed_u64(bytes, context_.session.revision());
  bytes.push_back(context_.session.open_scene() ? 1 : 0);
  if (context_.session.open_scene()) feed(bytes, context_.session.open_scene()->bytes());
  feed_u64(bytes, context_.session.selection().size());
  for (const domain::NodeId& id : context_.session.selection()) feed(bytes, id.bytes());
  if (documents_) {
    for (const auto& root : documents_->roots()) feed_u64(bytes, root.id.value());
  }
  return base::siphash13(0, 0, bytes);
}

std::optional<domain::NodeId> Exports::inspector_export_target() const {
  if (context_.session.selection().size() != 1 || !context_.session.open_scene()) return std::nullopt;
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::NodeId& id = context_.session.selection().front();
  if (id == scene->root()) return std::nullopt;
  const domain::Node* node = scene->node(id);
  if (node == nullptr || !node->data.stored_size()) return std::nullopt;
  return id;
}

std::optional<InspectorExportRows> Exports::inspector_export_rows() const {
  const std::optional<domain::NodeId> target = inspector_export_target();
  if (!target) return std::nullopt;
  InspectorExportRows rows;
  rows.settings = context_.session.document().scene(*context_.session.open_scene())->node(*target)->exports;
  if (documents_) {
    for (const auto& root : documents_->roots()) rows.roots.push_back(root.display_name);
  }
  rows.fingerprint = export_context_fingerprint();
  if (export_status_ && export_status_->fingerprint == rows.fingerprint) rows.status = export_status_->text;
  return rows;
}

protocol::Reply Exports::edit_inspector_exports(const protocol::Property& property) {
  using P = protocol::Property;
  const std::uint64_t key = export_context_fingerprint();
  protocol::Reply reply = [&]() -> protocol::Reply {
    const std::uint64_t view = std::visit(
        [](const auto& p) -> std::uint64_t {
          if constexpr (requires { p.view; }) {
            return p.view;
          } else {
            (void)p;
            return 0;
          }
        },
        property.value);
    const bool export_row = std::holds_alternative<P::ExportAdd>(property.value) ||
                            std::holds_alternative<P::ExportRemove>(property.value) ||
                            std::holds_alternative<P::ExportSetting>(property.value);
    if (!export_row) return protocol::Reply::refused("not an export property");
    if (view != key) return protocol::Reply::refused("export view is stale; retry with the refreshed settings");
    if (context_.session.gesture()) return protocol::Reply::refused("finish the continuous correction before editing exports");
    const std::optional<domain::NodeId> subject = inspector_export_target();
    if (!subject) return protocol::Reply::refused("select one 2D node with a stored box");
    std::vector<domain::ExportSetting> settings = context_.session.document().scene(*context_.session.open_scene())->node(*subject)->exports;
    const protocol::Reply out_of_range =
        protocol::Reply::refused("export setting index or value is outside the supported range");
    if (const auto* add = std::get_if<P::ExportAdd>(&property.value)) {
      if (add->position != settings.size() || settings.size() >= domain::exports::max_settings) return out_of_range;
      settings.push_back(domain::ExportSetting{});
    } else if (const auto* remove = std::get_if<P::ExportRemove>(&property.value)) {
      if (remove->position >= settings.size()) return out_of_range;
      settings.erase(settings.begin() + static_cast<std::ptrdiff_t>(remove->position));
    } else if (const auto* setting = std::get_if<P::ExportSetting>(&property.value)) {
      const bool scale_ok =
          std::isfinite(setting->scale) && setting->scale > 0.0F && setting->scale <= domain::exports::max_scale;
      if (setting->position >= settings.size() || !scale_ok || !domain::exports::suffix_is_portable(setting->suffix)) {
        return out_of_range;
      }
      settings[static_cast<std::size_t>(setting->position)] =
          domain::ExportSetting{setting->format, setting->scale, setting->suffix};
    }
    std::optional<protocol::Reply> edited =
        edits_.apply_edit(protocol::Edit{protocol::Edit::NodeExports{*subject, std::move(settings)}});
    return edited ? std::move(*edited) : protocol::Reply{protocol::Reply::Ok{}};
  }();
  settle_export_status(key, reply);
  return reply;
}

void Exports::settle_export_status(std::uint64_t key, const protocol::Reply& reply) {
  std::string status;
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    status = refused->message;
  } else if (inspector_export_) {
    status = "Exporting…";
  }
  export_status_ = ExportStatus{key, std::move(status)};
  poll_export_worker();
  window_.pickers.sync_colour_picker();
  context_.redraw.request_redraw();
}

protocol::Reply Exports::publish_inspector_export(const protocol::Property::ExportPublish& publish) {
  const std::uint64_t key = export_context_fingerprint();
  protocol::Reply reply = [&]() -> protocol::Reply {
    if (publish.view != key) return protocol::Reply::refused("export view is stale; retry with the refreshed settings");
    if (context_.session.gesture()) return protocol::Reply::refused("finish the continuous correction before editing exports");
    const std::optional<domain::NodeId> subject = inspector_export_target();
    if (!subject) return protocol::Reply::refused("select one 2D node with a stored box");
    const domain::Node* node = context_.session.document().scene(*context_.session.open_scene())->node(*subject);
    if (publish.first >= node->exports.size()) {
      return protocol::Reply::refused("export setting index or value is outside the supported range");
    }
    if (inspector_export_) return protocol::Reply::refused("another inspector export is in progress");
    std::vector<application::documents::ProjectRoot> roots;
    if (documents_) roots = documents_->roots();
    if (publish.second >= roots.size()) return protocol::Reply::refused("no approved export destination at this index");
    auto locator = validated_export_target(roots[publish.second].id, publish.name);
    if (!locator) return protocol::Reply::refused(locator.error().message());
    if (!context_.session.open_scene()) return protocol::Reply::refused("no scene is open");

    protocol::NodeExport request;
    request.scene = *context_.session.open_scene();
    request.node = *subject;
    request.setting = publish.first;
    request.overwrite = publish.flag;
    request.destination = std::move(*locator);
    auto [sender, answer] = base::channel<protocol::ControlOutcome>();
    inspector_export_ = InspectorExportJob{std::move(answer), key};
    start_node_export(request, context_.session.project_version(),
                      PendingRequest{std::move(sender), protocol::ControlClaim::posted()});
    return protocol::Reply{protocol::Reply::Ok{}};
  }();
  settle_export_status(key, reply);
  return reply;
}

std::optional<BandExportSection> Exports::band_export_section() const {
  std::optional<InspectorExportRows> rows = inspector_export_rows();
  if (!rows) return std::nullopt;
  return BandExportSection{std::move(rows->settings), std::move(rows->roots), form_.destination,
                           inspector_export_path(),   form_.replace,   std::move(rows->status)};
}

void Exports::set_export_path(std::string path) {
  if (const std::optional<domain::NodeId> target = inspector_export_target()) {
    form_.paths.insert_or_assign(*target, std::move(path));
  }
}

void Exports::edit_export_row(const ui::Intent& intent) {
  const std::optional<InspectorExportRows> rows = inspector_export_rows();
  if (!rows) return;
  const std::optional<protocol::Property> property = export_row_property(intent, *rows);
  if (!property) return;
  // The node's path as it reads before the edit: a new format of the first
  // row, whose extension the path shows, renames its file's extension.
  const std::optional<domain::NodeId> target = inspector_export_target();
  const std::string path = inspector_export_path();
  const protocol::Reply reply = edit_inspector_exports(*property);
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    spdlog::info("inspector export refused reason={}", refused->message);
  } else if (const auto* setting = std::get_if<protocol::Property::ExportSetting>(&property->value);
             setting != nullptr && target && setting->position == 0 &&
             intent.get_if<ui::Intent::EditExport>()->sub_kind == 2) {
    form_.paths.insert_or_assign(*target, with_extension(path, setting->format));
  }
}

void Exports::run_inspector_export(std::uint64_t row) {
  // The rows share the node's one path; each row publishes it under its
  // own format's extension, so a PNG row beside a PDF one writes a PNG.
  std::string path = inspector_export_path();
  if (const std::optional<InspectorExportRows> rows = inspector_export_rows(); rows && row < rows->settings.size()) {
    path = row_export_path(std::move(path), rows->settings[static_cast<std::size_t>(row)].format);
  }
  const protocol::Reply reply = publish_inspector_export(protocol::Property::ExportPublish{
      export_context_fingerprint(), row, form_.destination, std::move(path), form_.replace});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    spdlog::info("inspector export refused reason={}", refused->message);
  }
}

}  // namespace florn::renderer::window
