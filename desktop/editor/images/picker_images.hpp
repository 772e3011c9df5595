#pragma once
// What the pickers and the image imports ask of each other: the shared
// image panel the colour picker's image paint opens (`ImagePanel`, which
// the image imports answer) and the colour picker's image fill
// (`PickerImageFill`, which `Pickers` answers).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/image_job.hpp"

namespace florn::renderer::window {

class ImagePanel {
 public:
  // Opened for `request` (the failure, or none), and closed when it
  // answers `request`.
  [[nodiscard]] virtual std::optional<std::string> open_image_chooser(
      const std::vector<application::documents::ProjectRoot>& roots, std::uint64_t request) = 0;
  virtual void drop_image_chooser(std::uint64_t request) = 0;
  // A new image panel request number, shared with the canvas placement.
  [[nodiscard]] virtual std::uint64_t next_image_request() = 0;

 protected:
  ~ImagePanel() = default;
};

class PickerImageFill {
 public:
  // A chosen file that answers the picker's image request; false when it
  // answers none.
  virtual bool picker_image_file_chosen(const ImageFileChosenEvent& event) = 0;
  // Whether the image fill's import waits for the image worker.
  [[nodiscard]] virtual bool image_fill_waits() const = 0;
  // The image worker's answer to the picker's image fill.
  virtual void finish_picker_image(image_assets::ImportOutcome outcome) = 0;

 protected:
  ~PickerImageFill() = default;
};

}  // namespace florn::renderer::window
