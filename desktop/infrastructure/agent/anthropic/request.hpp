#pragma once
// The provider's Messages request: the native models with their shared
// capabilities, the reasoning effort and prefix binding, and the body of one
// streamed request built from a `ModelRequest` (`build_resolved`), written
// as its exact text (`encode_body`), with the beta list that goes with it.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "application/agent/model_error.hpp"
#include "application/agent/model_request.hpp"
#include "base/json/value.hpp"

namespace florn::infrastructure::agent::anthropic::request {

enum class Model { Opus, Sonnet, Haiku, Fable };
enum class Effort { Low, Medium, High, XHigh, Max };
enum class BlockBinding { Error, DropBlock };

[[nodiscard]] std::string_view model_id(Model model);
[[nodiscard]] std::string_view effort_text(Effort effort);
[[nodiscard]] std::string_view binding_text(BlockBinding binding);
// The same for every native model.
[[nodiscard]] application::agent::ModelCapabilities capabilities(Model model);

// Image source text to the base64 text of its PNG bytes.
using ResolvedImages = std::map<std::string, std::string, std::less<>>;

struct Built {
  json::Value body;
  std::string betas;  // the "anthropic-beta" header's value
};

[[nodiscard]] std::expected<Built, application::agent::types::ModelError> build_resolved(
    Model model, Effort effort, BlockBinding binding, const application::agent::ModelRequest& request,
    const ResolvedImages& images);

[[nodiscard]] json::Value tool_json(const application::agent::ToolDescriptor& tool, bool deferred);

// The body as compact JSON, members in name order, except that messages put
// "role" before "content" and provider blocks go out as stored.
[[nodiscard]] std::expected<std::string, application::agent::types::ModelError> encode_body(
    const json::Value& body, std::span<const application::agent::ThreadItem> items);

// Whether an image part would be sent when resolved (count from 1 within its
// result): the client asks the resolver only for these.
[[nodiscard]] bool image_fits(const application::agent::ToolPart::Image& image, std::size_t count);
// The image's pixel allowance: 3750000, or its own when smaller.
[[nodiscard]] std::uint64_t image_allowance(const application::agent::ToolPart::Image& image);

}  // namespace florn::infrastructure::agent::anthropic::request
