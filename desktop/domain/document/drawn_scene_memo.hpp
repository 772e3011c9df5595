#pragma once
// `DrawnSceneMemo`: the scenes a document has recently drawn (styles, theme
// and instance overrides applied), kept in the document's own
// `DocumentCache`; empty until drawing fills it.

namespace florn::domain {

struct DrawnSceneMemo {};

}  // namespace florn::domain
