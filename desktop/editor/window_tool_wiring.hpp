#pragma once
// What the canvas tools call beyond the document session (input/tool_calls.hpp),
// answered from the areas that hold it: the edits and commands on the roads
// that carry them, the tool chosen, the pending save, the image placement and
// the scene navigation.

#include <optional>
#include <utility>

#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/images/image_placing.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/tool_calls.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/workers/pending_jobs.hpp"

namespace florn::renderer::window {

// New nodes through `ProtocolEdits`, control requests through
// `RequestDispatcher`, commands through `CommandExecutor`, the placement through the image
// imports and the follow-up through the pickers.
class WindowToolEdits final : public ToolEdits {
 public:
  WindowToolEdits(ProtocolEdits& edits, ControlRequests& requests, CommandExecutor& commands, ImagePlacing& images,
                  PickerSync& pickers)
      : edits_(edits), requests_(requests), commands_(commands), images_(images), pickers_(pickers) {}

  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    return edits_.apply_edit(std::move(edit));
  }
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    return requests_.control(request);
  }
  void execute_command(protocol::Command command) override { commands_.execute_command(std::move(command)); }
  void place_image(const domain::SceneId& scene, base::Vec2 point) override { images_.place_image(scene, point); }
  void sync_colour_picker() override { pickers_.sync_colour_picker(); }

 private:
  ProtocolEdits& edits_;
  ControlRequests& requests_;
  CommandExecutor& commands_;
  ImagePlacing& images_;
  PickerSync& pickers_;
};

// The window's tool, the pending save of `BackgroundWork`, the image imports'
// placement and the scene navigation.
class WindowToolSurroundings final : public ToolSurroundings {
 public:
  WindowToolSurroundings(protocol::Tool& tool, const PendingJobs& work, const ImagePlacing& images,
                         SceneNavigation& navigation)
      : tool_(tool), work_(work), images_(images), navigation_(navigation) {}

  [[nodiscard]] protocol::Tool tool() const override { return tool_; }
  void back_to_select_tool() override { tool_ = protocol::Tool::Select; }
  [[nodiscard]] bool save_commit_pending() const override { return work_.save_commit_pending(); }
  [[nodiscard]] bool image_waiting() const override { return images_.image_waiting(); }
  bool enter_scene_instance(domain::NodeId node) override { return navigation_.enter_scene_instance(std::move(node)); }

 private:
  protocol::Tool& tool_;
  const PendingJobs& work_;
  const ImagePlacing& images_;
  SceneNavigation& navigation_;
};

}  // namespace florn::renderer::window
