#pragma once
// The places this machine gives a program: the temporary folder and the
// folder for per-user application data. Both are read from the environment
// each time they are asked for; a value that is not an absolute path counts
// as unset.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace florn::base {

// `$XDG_RUNTIME_DIR`, else `$TMPDIR`, else "/tmp".
std::filesystem::path temporary_folder();

// The folder for this user's private files among the temporary ones:
// `$XDG_RUNTIME_DIR`, which is the user's alone, else "florn-" and the
// user's id inside `$TMPDIR` or "/tmp", where other users may plant names
// (`private_folder_in` there).
std::filesystem::path private_temporary_folder();

// Makes that folder, when it is ours to make, and checks it is fit for
// private files (`make_private_folder_in`).
[[nodiscard]] std::expected<std::filesystem::path, std::string> make_private_temporary_folder();

// Our private folder called `name` in `shared`, a folder every user may
// write in: `shared`/`name`, unless another user holds that name first;
// then one of ours beside it named `name`, "-" and six characters, found
// again by its owner and mode (the first such by name), or none yet. Makes
// nothing.
std::filesystem::path private_folder_in(const std::filesystem::path& shared, const std::string& name);

// Makes that folder when it is ours to make (a name held by another user
// is left to them and a folder of another name made beside it, with
// mkdtemp) and checks it is fit for private files: a folder of this
// user's, not a link, closed to everyone else (mode 0700). A folder of ours
// found in another state is left alone and the error says what is wrong
// with it; nothing is written through it.
[[nodiscard]] std::expected<std::filesystem::path, std::string> make_private_folder_in(
    const std::filesystem::path& shared, const std::string& name);

// `$XDG_DATA_HOME`, else `$HOME/.local/share`; none when neither is an
// absolute path.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace florn::base
