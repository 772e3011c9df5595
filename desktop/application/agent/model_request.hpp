#pragma once
// `ModelRequest`: what one model step hands to the model client, with its
// cache prefix (`RequestPrefix`) and what the model accepts
// (`ModelCapabilities`). The request policy (policy/policy.hpp) fills it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/agent/thread_item.hpp"
#include "application/agent/tool_descriptor.hpp"

namespace florn::application::agent {

enum class CacheStyle { None, Implicit, ExplicitBreakpoints };

struct ModelCapabilities {
  bool native_tool_search = false;
  bool server_compaction = false;
  bool thinking_bound_to_prefix = false;
  std::uint64_t context_window = 0;
  std::uint64_t max_output = 0;
  bool parallel_tool_calls = false;
  bool image_input = false;
  bool reasoning_round_trip_required = false;
  CacheStyle cache_style = CacheStyle::None;
  std::vector<std::string> forbidden_request_fields;
  bool operator==(const ModelCapabilities&) const = default;
};

// The part of every request that stays the same from step to step.
struct RequestPrefix {
  std::vector<ToolDescriptor> tools;
  std::string system_prompt;
  std::string project_context;
  bool operator==(const RequestPrefix&) const = default;
};

// Owns copies of everything, so the conversation may change while the
// request is in flight.
struct ModelRequest {
  RequestPrefix prefix;
  std::vector<ToolDescriptor> discovered_tools;
  std::vector<ToolDescriptor> deferred_tools;
  std::vector<ThreadItem> items;
  ModelCapabilities capabilities;
  std::string cache_key;
  std::optional<std::uint64_t> max_output_tokens;
  bool operator==(const ModelRequest&) const = default;
};

}  // namespace florn::application::agent
