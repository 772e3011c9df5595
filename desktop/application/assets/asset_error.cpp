/*
 * Holds the wording of every asset refusal, one message method per case. Each case carries the
 * values its sentence needs, and the text is formatted anew on each call, so nothing is cached.
 * The tests compare these sentences word for word, so a change here needs the same change there.
 */
#include "application/assets/asset_error.hpp"

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::application::assets {

// ------------------------------------------------------------- AssetError

std::string AssetErrorCases::Missing::message() const {
  return fmt::format("no asset `{}` is in this package", id);
}
std::string AssetErrorCases::Read::message() const {
  return fmt::format("the asset `{}` could not be read: {}", id, detail);
}
std::string AssetErrorCases::TooLarge::message() const {
  return fmt::format("the asset `{}` exceeds the {}-byte read limit", id, limit);
}
// Names both ids: first the one the bytes are filed under, then the one their content gives.
// Swapping the arguments would still compile, since both have the same type.
std::string AssetErrorCases::Mismatch::message() const {
  return fmt::format("the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked for",
                     stored, actual);
}

// ---------------------------------------------------- AssetWorkspaceError

std::string AssetWorkspaceErrorCases::Create::message() const {
  return fmt::format("a private asset workspace could not be created: {}", detail);
}
std::string AssetWorkspaceErrorCases::TooLarge::message() const {
  return fmt::format("asset `{}` exceeds the {}-byte workspace limit", id, limit);
}
std::string AssetWorkspaceErrorCases::Write::message() const {
  return fmt::format("asset `{}` could not be written to its private workspace: {}", id, detail);
}

// ------------------------------------------------------- AssetImportError

std::string AssetImportErrorCases::Unavailable::message() const {
  // One fixed sentence covers both causes, because the case has no fields that could tell them
  // apart.
  return "import source is not approved or unavailable";
}
std::string AssetImportErrorCases::UnapprovedRoot::message() const {
  return fmt::format("project root {} is not approved", root);
}
std::string AssetImportErrorCases::InvalidPath::message() const {
  // Paths go through the quoting helper, which adds the quotation marks and doubles a backslash:
  // `a\b` appears as "a\\b". The format string therefore has no quotes of its own.
  return fmt::format("asset import path {} is not usable: {}", base::quoted_path(path.native()), detail);
}
std::string AssetImportErrorCases::Missing::message() const {
  return fmt::format("no import source is at {}", base::quoted_path(path.native()));
}
std::string AssetImportErrorCases::Read::message() const {
  return fmt::format("import source at {} could not be read: {}", base::quoted_path(path.native()), detail);
}
std::string AssetImportErrorCases::TooLarge::message() const {
  return fmt::format("import source at {} exceeds the {}-byte limit", base::quoted_path(path.native()), limit);
}

}  // namespace florn::application::assets
