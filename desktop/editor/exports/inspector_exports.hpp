#pragma once
// `InspectorExports`: what the inspector's edits ask of the export section
// it shows, which `Exports` (exports.hpp) answers. A component that only
// asks includes this, not the exports.

#include <optional>

#include "editor/panels/inspector_view.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

// The inspector's export section: its rows for the inspector's view, the
// "export add", "export remove" and "export setting" edits of the rows,
// and "export publish".
class InspectorExports {
 public:
  // None without a target; the status only while the view is the one its
  // export was started from.
  [[nodiscard]] virtual std::optional<InspectorExportRows> inspector_export_rows() const = 0;
  // "export add", "export remove", "export setting": the answer, refusal or
  // not, also becomes the status line.
  virtual protocol::Reply edit_inspector_exports(const protocol::Property& property) = 0;
  // "export publish": "ok" or the refusal, which also becomes the status line.
  virtual protocol::Reply publish_inspector_export(const protocol::Property::ExportPublish& publish) = 0;

 protected:
  ~InspectorExports() = default;
};

}  // namespace florn::renderer::window
