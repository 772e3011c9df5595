#pragma once
// The places this machine gives a program: the temporary folder and the
// folder for per-user application data. Both are read from the environment
// each time they are asked for; a value that is not an absolute path counts
// as unset.

#include <filesystem>
#include <optional>

namespace florn::base {

// `$XDG_RUNTIME_DIR`, else `$TMPDIR`, else "/tmp".
std::filesystem::path temporary_folder();

// `$XDG_DATA_HOME`, else `$HOME/.local/share`; none when neither is an
// absolute path.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace florn::base
