#pragma once
// `InspectorEdits` without a window: the edit verbs' rig (a real document
// session, the real verbs, history steps, layer rows and selection over
// it, edit_verbs_rig.hpp), the real panels (nothing laid out), and
// recording stubs of the rest the inspector is handed: the export section
// and the control road, each answering "ok". `FramePage` puts it over a
// page of frames, as `PageWindow` puts the window.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/writer.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/edits/testing/edit_verbs_rig.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/exports/inspector_exports.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/testing/scene_documents.hpp"
#include "editor/testing/session_testing.hpp"
#include "infrastructure/format/document_json.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// The export section: no rows; the edits and publishes it is asked for
// recorded, each answered "ok".
struct InspectorExportsRecorder final : InspectorExports {
  std::vector<protocol::Property> edited;
  std::vector<protocol::Property::ExportPublish> published;

  [[nodiscard]] std::optional<InspectorExportRows> inspector_export_rows() const override { return std::nullopt; }
  protocol::Reply edit_inspector_exports(const protocol::Property& property) override {
    edited.push_back(property);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  protocol::Reply publish_inspector_export(const protocol::Property::ExportPublish& publish) override {
    published.push_back(publish);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
};

// The control road: each request recorded and answered "ok".
struct ControlRequestsRecorder final : ControlRequests {
  std::vector<protocol::Request> requests;

  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    requests.push_back(request);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
};

struct InspectorEditsRig {
  explicit InspectorEditsRig(domain::Document document = domain::Document::untitled()) : edits(std::move(document)) {}
  InspectorEditsRig(const InspectorEditsRig&) = delete;
  InspectorEditsRig& operator=(const InspectorEditsRig&) = delete;

  DocumentSession& session() { return edits.session(); }
  [[nodiscard]] const DocumentSession& session() const { return edits.session(); }
  // The selection, set as the window's selection sets it.
  SelectionOperations& selection() { return edits.selection_operations; }
  // The fingerprint of the context the panels show, which the inspector's
  // views are stamped with.
  [[nodiscard]] std::uint64_t context_fingerprint() const { return edits.band.context_fingerprint(); }

  EditVerbsRig edits;
  Bands bands;
  InspectorExportsRecorder exports;
  ControlRequestsRecorder requests;
  shell::PhysicalSize window_size{1680, 1050};
  InspectorEdits inspector{edits.base.context, exports,       bands,     edits.band, edits.selection_operations,
                           edits.verbs,        requests,      edits.document, window_size};
};

// The inspector over a page: `frames` frames "A", "B", … of 100 × 50 at
// x = 0, 200, 400, … on "Page 1" (scene_documents.hpp's `page_of_frames`),
// then the empty pages "Page 2", … up to `pages`; or over a document of
// the test's own.
struct FramePage {
  explicit FramePage(std::size_t frames = 3, std::size_t pages = 1)
      : rig(pages_of_frames(frames, pages, scenes, nodes)) {}
  explicit FramePage(domain::Document document) : rig(std::move(document)) {}

  [[nodiscard]] const domain::Scene& scene() const { return *rig.session().document().scene(scenes.front()); }
  [[nodiscard]] const domain::Node& node(const domain::NodeId& id) const { return *scene().node(id); }
  // The document as its file's JSON text.
  [[nodiscard]] std::string text() const {
    auto value = infrastructure::format::document_to_json_value(rig.session().document());
    EXPECT_TRUE(value.has_value());
    return value ? json::to_text(*value) : std::string();
  }
  // The document for a test to stage its page in (no revision, history or
  // journal follows).
  domain::Document& staged() { return staged_document(rig.session()); }

  std::vector<domain::SceneId> scenes;
  std::vector<domain::NodeId> nodes;
  InspectorEditsRig rig;
};

}  // namespace florn::renderer::window
