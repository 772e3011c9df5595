#pragma once
// The comment bodies of control lines: the comment list of the "comments"
// reply (`CommentView`, with its target and messages) and the body of the
// "commentreply" request, the two-element array [text, activity lines].
// Written compact in record order; the list read from objects or arrays.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::protocol {

struct CommentTargetView {
  // Written null when none; a missing member reads as none.
  std::optional<domain::NodeId> node{};
  std::optional<std::string> name{};
  // x, y.
  std::array<float, 2> point{};
  bool operator==(const CommentTargetView&) const = default;
};

struct CommentView {
  base::Uuid comment{};
  std::uint32_t number = 0;
  domain::CommentState state = domain::CommentState::Open;
  domain::SceneId scene{};
  CommentTargetView target{};
  std::string status{};
  std::vector<domain::CommentMessage> messages{};
  bool operator==(const CommentView&) const = default;
};

std::string comments_to_json(std::span<const CommentView> comments);
// The top level must be an array.
[[nodiscard]] base::Result<std::vector<CommentView>, json::Error> comments_from_json(std::string_view text);

// The reply a client appends to a comment.
struct CommentReplyBody {
  std::string text{};
  std::vector<std::string> activity{};
  bool operator==(const CommentReplyBody&) const = default;
};

// ["text",["line",…]].
std::string comment_reply_to_json(std::string_view text, std::span<const std::string> activity);
// Only the array of exactly a string and an array of strings.
[[nodiscard]] base::Result<CommentReplyBody, json::Error> comment_reply_from_json(std::string_view text);

}  // namespace florn::protocol
