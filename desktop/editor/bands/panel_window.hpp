#pragma once
// `PanelWindow`: what `PanelController` reads of the window around the panels
// (the surface they fill, its palette, the chosen tool, the screens over
// it, the native window and the approved project roots) and the toast it
// shows a refusal on. The composition root answers it from the window's
// state and its screens.

#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "protocol/codec/tool.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

struct Playback;

class PanelWindow {
 public:
  // The surface the panels fill, in device pixels: the renderer's when
  // there is one, else the window's size.
  [[nodiscard]] virtual shell::PhysicalSize surface_size() const = 0;
  // Whether the palette the panels follow is dark.
  [[nodiscard]] virtual bool dark() const = 0;
  // The canvas tool the top bar shows chosen.
  [[nodiscard]] virtual protocol::Tool tool() const = 0;
  // The screens' playback, and whether the welcome screen is up (its band's
  // intents are the welcome flow's then).
  [[nodiscard]] virtual const Playback& playback() const = 0;
  [[nodiscard]] virtual bool welcome_up() const = 0;
  // Whether there is a native window for the platform's file picker.
  [[nodiscard]] virtual bool native_window_open() const = 0;
  // The store of approved project roots, none before the window has one.
  [[nodiscard]] virtual const application::documents::DocumentStore* document_store() const = 0;
  // Shows `text` on the toast over the canvas as "Refused: {text}".
  virtual void toast_refusal(const std::string& text) = 0;

 protected:
  ~PanelWindow() = default;
};

}  // namespace florn::renderer::window
