#pragma once
// The parameter records of the tools that open, create and save the
// document, and of get_styles. A root is the opaque id of an approved
// project root, never a path; a path is relative beneath it.

#include <optional>
#include <string>

#include "mcp/params/record_spec.hpp"
#include "mcp/session_params/leaf_forms.hpp"

namespace florn::mcp::session_params {

using params::RecordSpec;

// The "root" member every record naming an approved root shares.
template <typename T>
params::Field<T> root_member(std::string T::*field) {
  return params::required("root", field).form([](params::SchemaGenerator&) { return root_id_form(); });
}

// open_project.
struct OpenProject {
  std::string root;
  std::string path;
  std::optional<bool> discard;
  static const RecordSpec<OpenProject>& spec();
  bool operator==(const OpenProject&) const = default;
};

// new_project. Without a name the editor names the document itself.
struct NewProject {
  std::optional<std::string> name;
  std::optional<bool> discard;
  static const RecordSpec<NewProject>& spec();
  bool operator==(const NewProject&) const = default;
};

// save_project.
struct SaveProject {
  std::string root;
  std::string path;
  std::optional<bool> overwrite;
  static const RecordSpec<SaveProject>& spec();
  bool operator==(const SaveProject&) const = default;
};

// get_styles: no members; its form is the empty record's.
struct GetStyles {
  static const RecordSpec<GetStyles>& spec();
  bool operator==(const GetStyles&) const = default;
};

}  // namespace florn::mcp::session_params
