#pragma once
// `PresentWindowPtr`: the Present window as the screens hold it, open or
// not. The window's own code closes and frees it (present/), so the
// screens' state does not build on the Present window.

#include <memory>

namespace florn::renderer::window {

struct PresentWindow;
// Closes and frees the Present window the screens hold; the window's own
// code defines it (present/), so the screens' state does not build on it.
struct PresentWindowClose {
  void operator()(PresentWindow* window) const;
};
using PresentWindowPtr = std::unique_ptr<PresentWindow, PresentWindowClose>;

}  // namespace florn::renderer::window
