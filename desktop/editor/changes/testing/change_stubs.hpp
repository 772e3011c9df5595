#pragma once
// `DocumentEdits`' followers and host without a window: each records
// what the road asked of it, in the order it asked.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/documents/step_hint.hpp"

namespace florn::renderer::window {

// Each follower's call by name, in the fan-out's order; a refresh carries
// the revision it was told ("window_refreshed 3").
struct ChangeFollowersRecorder final : ChangeFollowers {
  std::vector<std::string> calls;

  // How often `call` was made, whatever revision a refresh carried.
  [[nodiscard]] std::size_t count(std::string_view call) const {
    return static_cast<std::size_t>(std::ranges::count_if(calls, [&](const std::string& made) {
      return made == call || (made.starts_with(call) && made.size() > call.size() && made[call.size()] == ' ');
    }));
  }

  void follow_step(StepHints& /*hints*/) override { calls.emplace_back("follow_step"); }
  void selection_changed() override { calls.emplace_back("selection_changed"); }
  void contents_changed() override { calls.emplace_back("contents_changed"); }
  void forget_gone_hover() override { calls.emplace_back("forget_gone_hover"); }
  void panels_follow_document() override { calls.emplace_back("panels_follow_document"); }
  void threads_follow_comments() override { calls.emplace_back("threads_follow_comments"); }
  void window_refreshed(std::uint64_t revision) override {
    calls.push_back("window_refreshed " + std::to_string(revision));
  }
  void clear_activity() override { calls.emplace_back("clear_activity"); }
  void interaction_reset() override { calls.emplace_back("interaction_reset"); }
  void scene_view_reset() override { calls.emplace_back("scene_view_reset"); }
  void document_installed() override { calls.emplace_back("document_installed"); }
};

// The window's asset source, put where the road reads it as the window
// does; each source handed counted.
struct DocumentHostRecorder final : DocumentHost {
  std::shared_ptr<const application::assets::AssetSource> source;
  int sources_set = 0;

  void set_asset_source(std::shared_ptr<const application::assets::AssetSource> handed) override {
    source = std::move(handed);
    ++sources_set;
  }
};

}  // namespace florn::renderer::window
