/*
 * Each spec() ties JSON member names to struct fields and their limits in a function-local static,
 * so the table is built on the first call and later calls return the same object.
 */
#include "mcp/session_params/text_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<SetTextStyle>& SetTextStyle::spec() {
  static const RecordSpec<SetTextStyle> spec{"SetTextStyle", "florn::mcp::session_params::SetTextStyle", {
      params::required("node", &SetTextStyle::node),
      params::required("style", &SetTextStyle::style),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetTextSpans>& SetTextSpans::spec() {
  // The bounds leave out an empty list, so zero spans is not a way to clear a paragraph.
  static const RecordSpec<SetTextSpans> spec{"SetTextSpans", "florn::mcp::session_params::SetTextSpans", {
      params::required("node", &SetTextSpans::node),
      params::required("spans", &SetTextSpans::spans)
          .min_items(1)
          .max_items(256)
          .description("In reading order. Concatenated, they are the paragraph's text."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeText>& SetNodeText::spec() {
  // Unlike spans, content has no lower bound here, so an empty string stays within it.
  static const RecordSpec<SetNodeText> spec{"SetNodeText", "florn::mcp::session_params::SetNodeText", {
      params::required("node", &SetNodeText::node),
      params::required("content", &SetNodeText::content).max_length(4096),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
