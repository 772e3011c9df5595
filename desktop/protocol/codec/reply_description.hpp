#pragma once
// The debug description of a `Reply`: one line naming the variant and its
// members ("Ok", "Icons { total: 2, names: [\"a\", \"b\"] }",
// "Recovery([])"), or the expanded layout. Shown when a reader meets a
// reply it does not take, and in the editor's log.

#include <string>

#include "base/text/description.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::protocol {

std::string describe_reply(const Reply& reply,
                           base::DescriptionLayout layout = base::DescriptionLayout::Compact);
void describe_reply(base::Description& out, const Reply& reply);

}  // namespace florn::protocol
