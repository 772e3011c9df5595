/*
 * Binds the arguments of the project tools and get_styles to their records. Small templates build
 * the members that several records share, so path and discard read the same wherever they appear.
 * Each spec is built once, on the first call, and handed out by reference.
 */
#include "mcp/session_params/project_records.hpp"

namespace florn::mcp::session_params {

namespace {

// T is deduced from the member pointer, so one definition serves both OpenProject and SaveProject.
template <typename T>
params::Field<T> project_path(std::string T::*field) {
  return params::required("path", field)
      .description("Relative .florn package path beneath the selected approved root.")
      .min_length(1)
      .max_length(4096);
}

template <typename T>
params::Field<T> discard_member(std::optional<bool> T::*field) {
  // The form comes from discard_form and needs nothing from the generator, so its argument is
  // unnamed.
  return params::optional("discard", field).form([](params::SchemaGenerator&) { return discard_form(); });
}

}  // namespace

const RecordSpec<OpenProject>& OpenProject::spec() {
  static const RecordSpec<OpenProject> spec{"OpenProject", "florn::mcp::session_params::OpenProject", {
      root_member(&OpenProject::root),
      project_path(&OpenProject::path),
      discard_member(&OpenProject::discard),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<NewProject>& NewProject::spec() {
  static const RecordSpec<NewProject> spec{"NewProject", "florn::mcp::session_params::NewProject", {
      params::optional("name", &NewProject::name)
          .description("The document's name. Defaults to 'Untitled'.")
          .max_length(256),
      discard_member(&NewProject::discard),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SaveProject>& SaveProject::spec() {
  // Being optional, overwrite stays out of the schema's required list, which holds root and path.
  static const RecordSpec<SaveProject> spec{"SaveProject", "florn::mcp::session_params::SaveProject", {
      root_member(&SaveProject::root),
      project_path(&SaveProject::path),
      params::optional("overwrite", &SaveProject::overwrite)
          .default_value(json::Value::boolean(false))
          .description("True to replace a different document already kept at this path."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<GetStyles>& GetStyles::spec() {
  // The name is the record's own, while the id is that of the shared empty record.
  static const RecordSpec<GetStyles> spec{"GetStyles", "florn::mcp::params::Empty", {}, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
