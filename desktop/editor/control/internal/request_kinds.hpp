#pragma once
// Small questions about a control request's kind that the intake, the
// claimed run and the synchronous dispatch all ask.

#include <variant>

#include "protocol/codec/request.hpp"

namespace florn::renderer::window::internal {

template <typename T>
bool holds(const protocol::Request& request) {
  return std::holds_alternative<T>(request.value);
}

template <typename T>
bool is_project(const protocol::Request& request) {
  const auto* project = std::get_if<protocol::Project>(&request.value);
  return project != nullptr && std::holds_alternative<T>(project->value);
}

template <typename T>
bool is_read(const protocol::Request& request) {
  const auto* read = std::get_if<protocol::ReadRequest>(&request.value);
  return read != nullptr && std::holds_alternative<T>(read->value);
}

// The kinds an open gesture holds back: they replace, save or export the
// document, or drive playback.
inline bool waits_for_gesture(const protocol::Request& request) {
  using protocol::Request;
  return holds<protocol::Project>(request) || holds<Request::PngImport>(request) ||
         holds<Request::SvgImport>(request) || holds<protocol::ZqvImport>(request) ||
         holds<protocol::PngExport>(request) || holds<protocol::HtmlExport>(request) ||
         holds<protocol::NodeExport>(request) || holds<protocol::PrototypeRequest>(request);
}

}  // namespace florn::renderer::window::internal
