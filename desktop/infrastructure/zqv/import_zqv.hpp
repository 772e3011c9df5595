#pragma once
// `import_zqv`: one Tovrek document's text to a new document with its
// located warnings, or the one refusal that ends the import; and
// `TovrekImporter`, the `ZqvImporter` the application is given.

#include <string>
#include <string_view>

#include "application/zqv/zqv_importer.hpp"

namespace florn::infrastructure::zqv {

[[nodiscard]] base::Result<application::zqv::ZqvImport, application::zqv::ZqvRefusal> import_zqv(
    std::string_view text, application::zqv::ZqvAssets& assets);

class TovrekImporter final : public application::zqv::ZqvImporter {
 public:
  [[nodiscard]] std::string debug_description() const override { return "TovrekImporter"; }
  [[nodiscard]] base::Result<application::zqv::ZqvImport, application::zqv::ZqvRefusal> import(
      std::string_view text, application::zqv::ZqvAssets& assets) const override {
    return import_zqv(text, assets);
  }
};

}  // namespace florn::infrastructure::zqv
