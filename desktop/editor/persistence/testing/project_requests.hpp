#pragma once
// Tests only: a client's "open" of a package in the store fixture's root
// (testing/store_fixture.hpp), and the text of a refused reply. The project
// storage's tests and the window's project tests ask with them.

#include <string>
#include <utility>
#include <variant>

#include "editor/testing/store_fixture.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window::testing {

// The reply's refusal text; "<not refused>" for any other reply.
inline std::string refusal_of(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "<not refused>";
}

inline protocol::Request open_request(std::string path, bool discard = false) {
  return protocol::Request{protocol::Project{protocol::Project::Open{discard, StoreFixture::at(path).root, path}}};
}

}  // namespace florn::renderer::window::testing
