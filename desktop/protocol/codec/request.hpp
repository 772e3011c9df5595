#pragma once
// `Request`: one thing a control client asks of the editor, with its line
// codec. `Request::decode` reads the request text of an envelope (fields
// separated by US, already line-unescaped) and gives nothing for any line
// that fits no request; `Request::encode` writes the line back. Commands,
// edits and prototype playback requests are wrapped values with codecs of
// their own (command.hpp, edit.hpp, project.hpp, prototype_request.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/uuid/uuid.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/file_request.hpp"
#include "protocol/codec/project.hpp"
#include "protocol/codec/prototype_request.hpp"
#include "protocol/codec/wire_value.hpp"

namespace florn::protocol {

// The reads: a tagged union in wire order; most kinds carry nothing.
struct ReadRequest {
  struct Comments {
    std::string state;  // "open", "resolved" or "all"
    std::optional<domain::SceneId> scene;
    bool operator==(const Comments&) const = default;
  };
#define FLORN_EMPTY_READ(Name)                     \
  struct Name {                                    \
    bool operator==(const Name&) const = default;  \
  }
  FLORN_EMPTY_READ(Libraries);
  FLORN_EMPTY_READ(ProjectInfo);
  FLORN_EMPTY_READ(Roots);
  FLORN_EMPTY_READ(Recovery);
  FLORN_EMPTY_READ(Capabilities);
  FLORN_EMPTY_READ(Diagnostics);
  FLORN_EMPTY_READ(Status);
  FLORN_EMPTY_READ(Scenes);
  struct Nodes {
    std::optional<domain::SceneId> scene;
    bool operator==(const Nodes&) const = default;
  };
  struct InstanceNodes {
    std::vector<domain::NodeId> path;  // outermost first; at least one to read back
    bool operator==(const InstanceNodes&) const = default;
  };
  struct SceneInstances {
    domain::SceneId scene;
    bool operator==(const SceneInstances&) const = default;
  };
  FLORN_EMPTY_READ(Styles);
  struct Icons {
    std::string query;  // at most 256 bytes
    std::uint64_t offset = 0;
    std::uint64_t limit = 1;  // 1 to 200
    bool operator==(const Icons&) const = default;
  };
  struct Path {
    domain::NodeId node;
    bool operator==(const Path&) const = default;
  };
  struct Interactions {
    domain::NodeId node;
    bool operator==(const Interactions&) const = default;
  };
  FLORN_EMPTY_READ(Selection);
  FLORN_EMPTY_READ(Screenshot);
  struct ScreenshotFrame {
    domain::SceneId scene;
    std::optional<domain::NodeId> node;
    std::uint32_t width = 16;  // 16 to 1024
    bool operator==(const ScreenshotFrame&) const = default;
  };
  struct Asset {
    domain::AssetId asset;
    bool operator==(const Asset&) const = default;
  };
  FLORN_EMPTY_READ(PrototypeGet);
  FLORN_EMPTY_READ(PrototypeSettingsGet);
#undef FLORN_EMPTY_READ

  using Variant = std::variant<Comments, Libraries, ProjectInfo, Roots, Recovery, Capabilities, Diagnostics,
                               Status, Scenes, Nodes, InstanceNodes, SceneInstances, Styles, Icons, Path,
                               Interactions, Selection, Screenshot, ScreenshotFrame, Asset, PrototypeGet,
                               PrototypeSettingsGet>;
  ReadRequest() = default;
  FLORN_WIRE_VALUE_MEMBERS(ReadRequest);

  Variant value;
  bool operator==(const ReadRequest&) const;
};

struct Request {
  struct CommentReply {
    base::Uuid comment;
    std::string text;
    std::vector<std::string> activity;
    bool operator==(const CommentReply&) const = default;
  };
  struct CommentResolve {
    base::Uuid comment;
    bool resolved = false;
    bool operator==(const CommentResolve&) const = default;
  };
  // The agent back end's port and token. The token is a secret: it never
  // goes to a log or debug text.
  struct OnboardingEndpoint {
    std::uint16_t port = 0;
    std::string token;
    bool operator==(const OnboardingEndpoint&) const = default;
  };
  struct IdentityLocal {
    bool flag = false;
    bool operator==(const IdentityLocal&) const = default;
  };
  struct AgentPoll {
    std::string agent;  // 1 to 64 of A-Z a-z 0-9 _ -
    bool flag = false;
    bool operator==(const AgentPoll&) const = default;
  };
  struct AgentFinish {
    std::uint64_t number = 0;
    bool flag = false;
    bool operator==(const AgentFinish&) const = default;
  };
  struct Client {
    std::string name;  // at most 256 characters
    bool operator==(const Client&) const = default;
  };

  struct PngImport {
    ImageImport import;
    bool operator==(const PngImport&) const = default;
  };
  struct SvgImport {
    ImageImport import;
    bool operator==(const SvgImport&) const = default;
  };

  using Variant = std::variant<CommentReply, CommentResolve, OnboardingEndpoint, IdentityLocal, AgentPoll,
                               AgentFinish, Client, Command, Edit, Project, PngImport, SvgImport, ZqvImport,
                               PngExport, HtmlExport, NodeExport, PrototypeRequest, ReadRequest>;

  // Nothing when the line fits no request.
  static std::optional<Request> decode(std::string_view line);
  // Always succeeds; ranges are not checked, so an out-of-range value is
  // written and then does not read back.
  std::string encode() const;
  // False for the requests that only read: see the envelope rules.
  bool is_mutation() const;
  // The four requests only the omnibar role may send.
  bool is_agent_request() const;

  Request() = default;
  FLORN_WIRE_VALUE_MEMBERS(Request);

  Variant value;
  bool operator==(const Request&) const;
};

}  // namespace florn::protocol
