/*
 * Reads and writes the US-separated lines for requests that concern the project as a whole. decode
 * takes the verb from the first field and hands the rest to that verb's branch; save and open
 * share one helper because their fields have the same forms in the same order. A field that is
 * missing, malformed or left over refuses the whole line, except after "new", whose name takes in
 * everything that remains. encode visits the variant and writes the same field order back.
 */
#include "protocol/codec/project.hpp"

#include <utility>

#include "base/text/format.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

std::optional<Project::RecoveryId> parse_recovery(std::string_view text) {
  auto id = Project::RecoveryId::from_str(text);
  if (!id) return std::nullopt;
  return *id;
}

// The flag, root and non-empty path of "save" and "open"; the line must end.
template <typename T>
std::optional<Project> located(FieldIter& fields) {
  // Each read advances the shared iterator, so the order of these three statements is the wire
  // order.
  const auto flag = fields.next().and_then(parse_flag);
  const auto root = fields.next().and_then(Project::RootId::from_str);
  const auto path = fields.next();
  if (!flag || !root || !path || !fields.done()) return std::nullopt;
  // Emptiness is tested on the unescaped text, which is what the request will hold.
  std::string unescaped = unescape_field(*path);
  if (unescaped.empty()) return std::nullopt;
  return Project{T{*flag, *root, std::move(unescaped)}};
}

}  // namespace

std::optional<Project> Project::decode(std::string_view line) {
  FieldIter fields = split_fields(line, US);
  const std::string_view verb = *fields.next();
  if (verb == "new") {
    const auto discard = fields.next().and_then(parse_flag);
    if (!discard) return std::nullopt;
    // Joining the rest restores a name that itself holds US: after "new" and "1", the fields "a"
    // and "b" become one name. An empty name is accepted, but its field must be there.
    auto name = join_remaining_fields(fields);
    if (!name) return std::nullopt;
    return Project{New{*discard, std::move(*name)}};
  }
  if (verb == "save") return located<Save>(fields);
  if (verb == "open") return located<Open>(fields);
  if (verb == "adoptrecovery") {
    const auto discard = fields.next().and_then(parse_flag);
    const auto detached = fields.next().and_then(parse_flag);
    const auto recovery = fields.next().and_then(parse_recovery);
    if (!discard || !detached || !recovery || !fields.done()) return std::nullopt;
    return Project{AdoptRecovery{*discard, *detached, *recovery}};
  }
  if (verb == "discardrecovery") {
    const auto recovery = fields.next().and_then(parse_recovery);
    if (!recovery || !fields.done()) return std::nullopt;
    return Project{DiscardRecovery{*recovery}};
  }
  return std::nullopt;
}

std::string Project::encode() const {
  return std::visit(
      [](const auto& request) -> std::string {
        using T = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<T, Save>) {
          return fmt::format("save{}{}{}{}{}{}", US, flag_text(request.overwrite), US, request.root, US,
                             escape_field(request.path));
        } else if constexpr (std::is_same_v<T, Open>) {
          return fmt::format("open{}{}{}{}{}{}", US, flag_text(request.discard), US, request.root, US,
                             escape_field(request.path));
        } else if constexpr (std::is_same_v<T, New>) {
          std::string out = "new";
          // Room for "new", two separators and a one-character flag, 3 + 2 + 1 = 6 bytes, plus the
          // name.
          out.reserve(5 + request.name.size() + 1);
          out += US;
          out += flag_text(request.discard);
          out += US;
          out += request.name;
          return out;
        } else if constexpr (std::is_same_v<T, AdoptRecovery>) {
          return fmt::format("adoptrecovery{}{}{}{}{}{}", US, flag_text(request.discard), US,
                             flag_text(request.detached), US, request.recovery);
        } else {
          return fmt::format("discardrecovery{}{}", US, request.recovery);
        }
      },
      value);
}

}  // namespace florn::protocol
