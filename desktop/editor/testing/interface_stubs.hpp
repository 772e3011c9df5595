#pragma once
// Interfaces that do nothing, for components tested without a window: a test
// overrides the calls it watches or answers.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

// A composer of its own, which the test reads and sets directly.
struct ComposerPromptStub : AgentComposer, ComposerPrompt {
  [[nodiscard]] const AgentComposer& composer() const override { return *this; }
  void set_omnibar_text(std::string text) override { omnibar_text = std::move(text); }
  void set_omnibar_focus(bool focused) override { omnibar_focus = focused; }
};

// The panels: no upkeep, no intents, no input taken, no keyboard, fingerprints 0 and an
// empty key.
struct PanelRequestsStub : PanelRequests {
  void sync() override {}
  void apply_intents(std::vector<ui::Intent> /*intents*/) override {}
  bool pointer(const ui::PointerEvent& /*event*/) override { return false; }
  bool key(const ui::KeyEvent& /*event*/) override { return false; }
  void close_floating() override {}
  [[nodiscard]] bool holds_keyboard() const override { return false; }
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return 0; }
  [[nodiscard]] std::uint64_t panel_fingerprint() const override { return 0; }
  [[nodiscard]] protocol::Event inspector_key() const override { return {}; }
  [[nodiscard]] std::optional<protocol::Edit> effect_row_edit(std::uint64_t /*effect*/, std::uint8_t /*edit*/,
                                                              std::optional<domain::Rgba> /*colour*/) const override {
    return std::nullopt;
  }
};

// The selection: nothing is selectable and setting it is dropped.
struct SelectionChangesStub : SelectionChanges {
  void set_selection(std::vector<domain::NodeId> /*nodes*/) override {}
  [[nodiscard]] std::optional<NodeHandle> node_handle(const domain::NodeId& /*node*/) const override {
    return std::nullopt;
  }
  void select_only(const domain::NodeId& /*node*/) override {}
  [[nodiscard]] std::optional<SelectionEntry> selection_entry(const domain::NodeId& /*node*/) const override {
    return std::nullopt;
  }
  [[nodiscard]] std::vector<SelectionEntry> selection_entries() const override { return {}; }
  void leave_entered(const domain::NodeId& /*node*/) override {}
};

// The document's road: every call succeeds and changes nothing; nothing
// locks the session and the project has no package.
struct DocumentEditsStub : DocumentEdits {
  [[nodiscard]] std::expected<void, MutationError> apply_command(domain::command::Command /*command*/) override {
    return {};
  }
  [[nodiscard]] SessionLocks session_locks() const override { return {}; }
  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override { return {}; }
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override { return {}; }
  [[nodiscard]] std::expected<void, MutationError> abort_gesture() override { return {}; }
  void abandon_gesture() override {}
  [[nodiscard]] std::expected<void, MutationError> restart_gesture_previews() override { return {}; }
  void document_changed(const DocumentChange& /*change*/, std::optional<StepHint> /*hint*/) override {}
  void document_changed() override {}
  void reset_interaction_state() override {}
  [[nodiscard]] std::expected<void, MutationError> replace_document(
      domain::Document /*document*/, std::optional<application::documents::PackageLocator> /*package*/,
      std::shared_ptr<const application::assets::AssetSource> /*assets*/) override {
    return {};
  }
  [[nodiscard]] protocol::Reply new_document(bool /*discard*/, const std::string& /*name*/) override {
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void mark_dirty() override {}
  void journal_document() override {}
  [[nodiscard]] protocol::Reply project_context() const override { return protocol::Reply{protocol::Reply::Ok{}}; }
  [[nodiscard]] protocol::Event::ProjectIdentity project_identity() const override { return {}; }
};

// `ProtocolEdits`: the edits and reorders it is handed, recorded; each edit
// answered with `reply` (an ok unless the test gives another, or none).
struct ProtocolEditsRecorder final : ProtocolEdits {
  explicit ProtocolEditsRecorder(std::optional<protocol::Reply> reply = protocol::Reply{protocol::Reply::Ok{}})
      : reply(std::move(reply)) {}

  std::vector<protocol::Edit> edits;
  std::vector<std::uint8_t> reorders;
  std::optional<protocol::Reply> reply;

  std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    edits.push_back(std::move(edit));
    return reply;
  }
  void reorder_selection(std::uint8_t direction) override { reorders.push_back(direction); }
};

// The document's road over a real session, as the window's road is: each
// command applied on the session under the locks the test sets, each gesture
// opened and closed on it; every change it applied or was told of recorded
// with the hint it came with (the applied ones have none), the refreshes and
// abandoned gestures counted; a replacement put in the session under the
// same locks; the project record with a package locator a read may hide.
struct SessionDocumentEdits final : DocumentEditsStub {
  explicit SessionDocumentEdits(DocumentSession& session) : session(session) {}

  DocumentSession& session;
  SessionLocks locks;
  std::vector<DocumentChange> changes;
  std::vector<std::optional<StepHint>> hints;
  int refreshes = 0;
  int abandoned = 0;

  [[nodiscard]] std::expected<void, MutationError> apply_command(domain::command::Command command) override {
    auto applied = session.apply_command(std::move(command), locks);
    if (!applied) return std::unexpected(applied.error());
    changes.push_back(*applied);
    hints.emplace_back();
    return {};
  }
  [[nodiscard]] SessionLocks session_locks() const override { return locks; }
  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override { return session.begin_gesture(locks); }
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override {
    DocumentChange change;
    auto committed = session.commit_gesture(change);
    document_changed(change, std::nullopt);
    return committed;
  }
  [[nodiscard]] std::expected<void, MutationError> abort_gesture() override {
    DocumentChange change;
    auto aborted = session.abort_gesture(change);
    document_changed(change, std::nullopt);
    return aborted;
  }
  void abandon_gesture() override {
    ++abandoned;
    if (session.gesture()) (void)abort_gesture();
  }
  [[nodiscard]] std::expected<void, MutationError> restart_gesture_previews() override {
    DocumentChange change;
    auto restarted = session.restart_gesture_previews(change);
    document_changed(change, std::nullopt);
    return restarted;
  }
  void document_changed(const DocumentChange& change, std::optional<StepHint> hint) override {
    changes.push_back(change);
    hints.push_back(std::move(hint));
  }
  void document_changed() override { ++refreshes; }
  [[nodiscard]] std::expected<void, MutationError> replace_document(
      domain::Document document, std::optional<application::documents::PackageLocator> package,
      std::shared_ptr<const application::assets::AssetSource> /*assets*/) override {
    auto replaced = session.replace_document(std::move(document), std::move(package), locks);
    if (!replaced) return std::unexpected(replaced.error());
    return {};
  }
  [[nodiscard]] protocol::Reply project_context() const override {
    protocol::Reply::Project project;
    project.locator = protocol::PackageLocator{*protocol::RootId::from_value(1), "a.florn"};
    project.scenes = session.document().scenes().size();
    project.name = session.document().name();
    return protocol::Reply{std::move(project)};
  }
};

}  // namespace florn::renderer::window
