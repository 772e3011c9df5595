#pragma once
// `RootChooser`: the approved-root file chooser's state, the stand-in for
// the system open panel. Browsing starts in the first approved root, lists
// folders through a handle of the root (no path or link leaves it), shows
// the roots themselves on top and never goes above one. Files are filtered
// by type; links and names that are not UTF-8 are listed but cannot be
// chosen. Each opening answers its completion exactly once: with the chosen
// path, or none when cancelled or dropped. `ChooserSheet` draws it.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/storage/owned_fd.hpp"
#include "platform/window/platform_error.hpp"

namespace florn::platform {

// Whether `path` is one of `roots` or lies below one, compared whole
// component by whole component (so /a/bc is not inside /a/b). Paths with
// "." or ".." components are never inside.
[[nodiscard]] bool path_inside_roots(std::string_view path, const std::vector<std::string>& roots);

struct ChooserOptions {
  enum class Pick : std::uint8_t { Files, Folders };

  Pick pick = Pick::Files;
  // Lower-case extensions a chosen file must have ("png"); Files only.
  std::vector<std::string> types;
  std::string title;
  // Folders with one of `types` are documents kept as folders: listed and
  // chosen as files, never browsed.
  bool packages = false;
};

struct ChooserEntry {
  enum class Kind : std::uint8_t { Root, Folder, File, Link };

  std::string name;  // as shown (invalid bytes replaced)
  Kind kind = Kind::File;
  bool enabled = true;

  bool operator==(const ChooserEntry&) const = default;
};

using ChooserCompletion = std::function<void(std::optional<std::string>)>;

class RootChooser {
 public:
  // A chooser over `roots` (absolute folders, the first the starting one).
  // No roots: ImagePickerUnavailable, and `done` is not kept.
  [[nodiscard]] static std::expected<RootChooser, Error> open(std::vector<std::string> roots, ChooserOptions options,
                                                              ChooserCompletion done);
  // The folder-grant chooser: folders only, starting in the home folder;
  // the file system's top is its second root.
  [[nodiscard]] static std::expected<RootChooser, Error> folder_grant(std::string home, ChooserCompletion done);

  // The moved-from chooser answers nothing.
  RootChooser(RootChooser&& other) noexcept;
  RootChooser& operator=(RootChooser&&) noexcept;
  RootChooser(const RootChooser&) = delete;
  RootChooser& operator=(const RootChooser&) = delete;
  // An opening that never answered answers none.
  ~RootChooser();

  // --------------------------------------------------------------- queries

  [[nodiscard]] const ChooserOptions& options() const { return options_; }
  // The entries shown now (after the filter), folders first, by name.
  [[nodiscard]] const std::vector<ChooserEntry>& entries() const { return shown_; }
  // The folder shown, as a path; empty at the root list.
  [[nodiscard]] std::string location() const;
  [[nodiscard]] bool at_root_list() const { return !root_.has_value(); }
  [[nodiscard]] const std::string& filter() const { return filter_; }
  // Why the folder could not be listed, if it could not.
  [[nodiscard]] const std::optional<std::string>& problem() const { return problem_; }
  [[nodiscard]] bool finished() const { return !done_; }
  // Whether the folder shown may be chosen (folder choosers inside a root).
  [[nodiscard]] bool can_choose_folder() const;

  // -------------------------------------------------------------- changes

  // Opens the shown entry `index`: a root or folder is entered, a file is
  // chosen. Disabled entries and indices past the end do nothing.
  void activate(std::size_t index);
  // Leaves the folder for its parent; at a root's top, for the root list.
  void up();
  // Narrows the entries to names holding `text` (ASCII case folded).
  void type(std::string_view text);
  // Takes the last character off the filter; with no filter, goes up.
  void backspace();
  // Chooses the folder shown (`can_choose_folder` only).
  void choose_folder();
  void cancel();

 private:
  RootChooser(std::vector<std::string> roots, ChooserOptions options, ChooserCompletion done);
  void enter_root(std::size_t index, std::vector<std::string> components);
  void relist();
  void refilter();
  void finish(std::optional<std::string> path);
  [[nodiscard]] std::string path_of(std::string_view name) const;

  std::vector<std::string> roots_;
  ChooserOptions options_;
  ChooserCompletion done_;
  std::optional<std::size_t> root_;
  std::vector<std::string> components_;  // below the root, each one normal name
  infrastructure::storage::OwnedFd folder_;
  std::vector<ChooserEntry> listed_;
  std::vector<std::string> raw_names_;  // parallel to listed_
  std::vector<ChooserEntry> shown_;
  std::vector<std::size_t> shown_from_;  // index into listed_
  std::string filter_;
  std::optional<std::string> problem_;
};

}  // namespace florn::platform
