#pragma once
// The parameter records of the text tools.

#include <string>
#include <vector>

#include "mcp/session_params/text_arguments.hpp"

namespace florn::mcp::session_params {

// set_text_style: the paragraph settings to change.
struct SetTextStyle {
  Handle node;
  SetTextStyleStyle style;
  static const RecordSpec<SetTextStyle>& spec();
  bool operator==(const SetTextStyle&) const = default;
};

// set_text_spans: the runs in reading order.
struct SetTextSpans {
  Handle node;
  std::vector<SetTextSpansSpansItem> spans;
  static const RecordSpec<SetTextSpans>& spec();
  bool operator==(const SetTextSpans&) const = default;
};

// set_node_text.
struct SetNodeText {
  Handle node;
  std::string content;
  static const RecordSpec<SetNodeText>& spec();
  bool operator==(const SetNodeText&) const = default;
};

}  // namespace florn::mcp::session_params
