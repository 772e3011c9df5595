/*
 * Turns each startup failure into one line of text for the log or the user. Cases that carry an
 * error string put a fixed phrase before it, while the wrapping cases Gpu and Control hand on
 * their inner error's text unchanged, so a control failure reads the same at both levels.
 * window_error_test.cpp compares these texts word for word, so a change here needs one there.
 */
#include "editor/context/window_error.hpp"

#include "base/text/format.hpp"

namespace florn::renderer::window {

std::string ControlErrorCases::Unpaired::message() const {
  // A port without a token and a token without a port give the same text.
  return "control port and token must be configured together";
}
std::string ControlErrorCases::BadToken::message() const {
  // The text states only the expected form; the case has no field that could carry the rejected
  // token into a log.
  return "control token must be 64 lowercase hexadecimal characters";
}
std::string ControlErrorCases::Bind::message() const {
  return fmt::format("could not bind the control surface on port {}: {}", port, error);
}
std::string ControlErrorCases::Address::message() const {
  return fmt::format("could not read the control surface address: {}", error);
}
std::string ControlErrorCases::Thread::message() const {
  return fmt::format("could not start the control listener thread: {}", error);
}

std::string WindowErrorCases::EventLoop::message() const {
  return fmt::format("could not start the event loop: {}", error);
}
std::string WindowErrorCases::Window::message() const { return fmt::format("could not create the window: {}", error); }
std::string WindowErrorCases::NativeBackground::message() const {
  return fmt::format("could not set the native window background: {}", error);
}
std::string WindowErrorCases::Gpu::message() const { return error.message(); }
std::string WindowErrorCases::Control::message() const { return error.message(); }
std::string WindowErrorCases::PersistenceWorker::message() const {
  return fmt::format("could not start persistence worker: {}", error);
}
std::string WindowErrorCases::ImageWorker::message() const {
  return fmt::format("could not start image worker: {}", error);
}
std::string WindowErrorCases::CaptureWorker::message() const {
  return fmt::format("could not start capture worker: {}", error);
}
std::string WindowErrorCases::ExportWorker::message() const {
  return fmt::format("could not start export worker: {}", error);
}
std::string WindowErrorCases::RecoveryWorker::message() const {
  return fmt::format("could not start recovery worker: {}", error);
}

}  // namespace florn::renderer::window
