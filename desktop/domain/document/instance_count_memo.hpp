#pragma once
// `InstanceCountMemo`: what a document remembers of its component instance
// counts between calls. Kept in the document's own `DocumentCache`; empty
// until the counting fills it.

namespace florn::domain {

struct InstanceCountMemo {};

}  // namespace florn::domain
