/*
 * Checks the full text of each window and control failure against a table of built errors. Control
 * failures are wrapped in WindowError::Control first, so a row passes only if both the inner text
 * is right and the wrapper adds nothing to it. The same holds for the one GPU row, whose text
 * comes from the renderer's own error.
 */
#include "editor/context/window_error.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace FLORN_UNIT {
namespace {

using florn::renderer::window::ControlError;
using florn::renderer::window::WindowError;

TEST(WindowError, TextsOfEveryVariant) {
  // Payloads such as "e" are arbitrary; they only show where the carried error lands in the
  // sentence. The Bind row has two payloads, so it also fixes their order: port first, then error.
  const std::vector<std::pair<WindowError, std::string>> cases = {
      {WindowError::EventLoop{"busy"}, "could not start the event loop: busy"},
      {WindowError::Window{"no display"}, "could not create the window: no display"},
      {WindowError::NativeBackground{"x"}, "could not set the native window background: x"},
      {WindowError::Gpu{florn::renderer::GpuError::NoAdapter{"none"}}, "no GPU adapter supports this surface: none"},
      {WindowError::Control{ControlError::Unpaired{}}, "control port and token must be configured together"},
      {WindowError::Control{ControlError::BadToken{}}, "control token must be 64 lowercase hexadecimal characters"},
      {WindowError::Control{ControlError::Bind{4319, "Address already in use (os error 98)"}},
       "could not bind the control surface on port 4319: Address already in use (os error 98)"},
      {WindowError::Control{ControlError::Address{"e"}}, "could not read the control surface address: e"},
      {WindowError::Control{ControlError::Thread{"e"}}, "could not start the control listener thread: e"},
      {WindowError::PersistenceWorker{"e"}, "could not start persistence worker: e"},
      {WindowError::ImageWorker{"e"}, "could not start image worker: e"},
      {WindowError::CaptureWorker{"e"}, "could not start capture worker: e"},
      {WindowError::ExportWorker{"e"}, "could not start export worker: e"},
      {WindowError::RecoveryWorker{"e"}, "could not start recovery worker: e"},
  };
  for (const auto& [error, text] : cases) {
    // Names the failing row, since the loop goes on after a mismatch.
    SCOPED_TRACE(text);
    EXPECT_EQ(error.message(), text);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
