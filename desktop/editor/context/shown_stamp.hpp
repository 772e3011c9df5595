#pragma once
// `ShownStamp`: the record an area keeps of what it shows changing. The
// operations that change what the window draws move it; the window compares
// every area's stamp, and the view's camera, with those of the frame it last
// asked for (`EditorWindow::ask_frame_for_changes`) and asks for a frame
// when one moved, so the operations ask for none themselves.

#include <cstdint>

namespace florn::renderer::window {

class ShownStamp {
 public:
  // What the area shows changed.
  void moved() { ++count_; }
  [[nodiscard]] std::uint64_t count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
};

}  // namespace florn::renderer::window
