/*
 * Lets a person walk the approved folders and reports the outcome through a completion that runs
 * at most once. The position is root_ plus components_; relist opens that folder and fills listed_
 * and raw_names_ side by side, and refilter derives shown_ and shown_from_ from them. activate
 * follows shown_from_ back to the real name, then enters a folder or finishes with a file.
 * Choosing, cancelling, destroying and assigning over a chooser all end in finish, which empties
 * done_ before calling it.
 */
#include "platform/chooser/root_chooser.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/text/utf8.hpp"
#include "infrastructure/storage/descriptor.hpp"

namespace florn::platform {

namespace {

using infrastructure::storage::OwnedFd;

// The components of an absolute or relative path, empty ones dropped.
std::vector<std::string_view> components_of(std::string_view path) {
  // The parts are views into `path`, so they must not outlive it. "/a//b/" gives "a" and "b".
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    // A missing slash gives npos, which min turns into the end of the text; the next start then
    // lies past the end and stops the loop.
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// Callers compare components as text, and ".." would let a path with the right beginning lead
// elsewhere.
bool has_dot_component(const std::vector<std::string_view>& parts) {
  return std::ranges::any_of(parts, [](std::string_view p) { return p == "." || p == ".."; });
}

// A name as shown: valid UTF-8 as it is, otherwise every byte outside ASCII
// becomes U+FFFD.
std::string shown_name(std::string_view name) {
  if (base::is_valid_utf8(name)) return std::string(name);
  std::string out;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

// Folds ASCII letters only. Bytes of longer UTF-8 characters pass unchanged, so an accented
// capital does not match its small form.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool contains_folded(std::string_view haystack, std::string_view needle) {
  // An empty filter matches everything, so the full listing is shown.
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < needle.size() && same; ++j) same = fold(haystack[i + j]) == fold(needle[j]);
    if (same) return true;
  }
  return false;
}

// `types` must hold lower-case extensions without the dot, as only the name is folded here. The
// last dot counts: "a.tar.PNG" has type "png", while ".png" has none because its only dot comes
// first.
bool has_type(std::string_view name, const std::vector<std::string>& types) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string extension(name.substr(dot + 1));
  std::ranges::transform(extension, extension.begin(), fold);
  return std::ranges::find(types, extension) != types.end();
}

// Whether folders of the chosen types count as chosen documents.
bool takes_packages(const ChooserOptions& options) {
  return options.packages && options.pick == ChooserOptions::Pick::Files;
}

// "/srv/files//" becomes "/srv/files", but "/" keeps its one slash.
std::string trimmed_root(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The last UTF-8 character of `text` taken off.
void pop_character(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    // Continuation bytes have the form 10xxxxxx and are dropped until a lead or ASCII byte has
    // gone too. For C3 A9 the A9 is taken off first, then C3 ends the loop.
    if ((byte & 0xC0) != 0x80) return;
  }
}

}  // namespace

// Compares whole components, so the root "/srv/a" holds "/srv/a" and "/srv/a/b" but not "/srv/ab".
// The root "/" has no components and so holds every absolute path without dot parts. This is a
// test of the text alone: the file system is not asked and links are not resolved.
bool path_inside_roots(std::string_view path, const std::vector<std::string>& roots) {
  if (path.empty() || path.front() != '/') return false;
  const std::vector<std::string_view> parts = components_of(path);
  if (has_dot_component(parts)) return false;
  return std::ranges::any_of(roots, [&](const std::string& root) {
    if (root.empty() || root.front() != '/') return false;
    const std::vector<std::string_view> base = components_of(root);
    if (has_dot_component(base) || base.size() > parts.size()) return false;
    return std::equal(base.begin(), base.end(), parts.begin());
  });
}

// ---------------------------------------------------------------------------
// Opening and closing

RootChooser::RootChooser(std::vector<std::string> roots, ChooserOptions options, ChooserCompletion done)
    : roots_(std::move(roots)), options_(std::move(options)), done_(std::move(done)) {
  for (std::string& root : roots_) root = trimmed_root(std::move(root));
  // Folded once here, because has_type folds only the file's name.
  for (std::string& type : options_.types) std::ranges::transform(type, type.begin(), fold);
}

std::expected<RootChooser, Error> RootChooser::open(std::vector<std::string> roots, ChooserOptions options,
                                                    ChooserCompletion done) {
  // On this error `done` is dropped without being called; the caller learns of it from the return
  // value.
  if (roots.empty()) return std::unexpected(Error::Kind::ImagePickerUnavailable);
  RootChooser chooser(std::move(roots), std::move(options), std::move(done));
  // Starts inside the first root, not at the list of roots. A root that cannot be opened is no
  // error here: it appears as the chooser's problem, and the person can go up to pick another.
  chooser.enter_root(0, {});
  return chooser;
}

std::expected<RootChooser, Error> RootChooser::folder_grant(std::string home, ChooserCompletion done) {
  if (home.empty() || home.front() != '/') return std::unexpected(Error::Kind::ImagePickerUnavailable);
  ChooserOptions options;
  options.pick = ChooserOptions::Pick::Folders;
  options.title = "Choose a folder";
  // Folders to approve may lie outside the home folder: the file system's
  // top is the second root.
  std::vector<std::string> roots = {std::move(home)};
  // A home of "/" is already the top, and adding it again would list the same root twice.
  if (trimmed_root(roots[0]) != "/") roots.emplace_back("/");
  return open(std::move(roots), std::move(options), std::move(done));
}

// The new object has no completion yet, so the finish inside the assignment calls nothing.
RootChooser::RootChooser(RootChooser&& other) noexcept { *this = std::move(other); }

RootChooser& RootChooser::operator=(RootChooser&& other) noexcept {
  if (this == &other) return *this;
  // The chooser being replaced may still owe an answer, so it reports a cancel before its state is
  // overwritten.
  finish(std::nullopt);
  roots_ = std::move(other.roots_);
  options_ = std::move(other.options_);
  // exchange leaves the source empty for certain, which a plain move of a std::function does not
  // promise. Otherwise the source's destructor could report a cancel for a chooser that lives on
  // here.
  done_ = std::exchange(other.done_, nullptr);
  root_ = other.root_;
  components_ = std::move(other.components_);
  folder_ = std::move(other.folder_);
  listed_ = std::move(other.listed_);
  raw_names_ = std::move(other.raw_names_);
  shown_ = std::move(other.shown_);
  shown_from_ = std::move(other.shown_from_);
  filter_ = std::move(other.filter_);
  problem_ = std::move(other.problem_);
  return *this;
}

// Dropping a chooser that has not answered counts as a cancel.
RootChooser::~RootChooser() { finish(std::nullopt); }

void RootChooser::finish(std::optional<std::string> path) {
  // Emptied before the call, so a completion that comes back into finish finds nothing to run
  // again.
  auto done = std::exchange(done_, nullptr);
  if (done) done(std::move(path));
}

// ---------------------------------------------------------------------------
// Queries

std::string RootChooser::location() const {
  if (!root_) return {};
  std::string path = roots_[*root_];
  for (const std::string& component : components_) {
    // The root "/" already ends in a slash; without this check "srv" below it would become
    // "//srv".
    if (path.back() != '/') path += '/';
    path += component;
  }
  return path;
}

// Needs a root to be entered: at the root list location() is empty, and back() on an empty string
// is undefined.
std::string RootChooser::path_of(std::string_view name) const {
  std::string path = location();
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool RootChooser::can_choose_folder() const {
  // folder_ is valid only if relist could open the folder. One that opened but could not be listed
  // can still be chosen.
  return options_.pick == ChooserOptions::Pick::Folders && root_.has_value() && folder_.valid() && !finished();
}

// ---------------------------------------------------------------------------
// Listing

void RootChooser::enter_root(std::size_t index, std::vector<std::string> components) {
  root_ = index;
  components_ = std::move(components);
  relist();
}

void RootChooser::relist() {
  // Cleared before anything can fail, so the early returns below leave an empty listing and a
  // problem, never the entries of the previous folder.
  listed_.clear();
  raw_names_.clear();
  folder_.reset();
  problem_.reset();
  if (!root_) {
    // Pushed in the order of roots_, so a position in this listing is also the root's index;
    // activate relies on that.
    for (const std::string& root : roots_) {
      listed_.push_back({root, ChooserEntry::Kind::Root, true});
      raw_names_.push_back(root);
    }
    refilter();
    return;
  }
  // The root itself is the person's choice and may be reached through
  // links; nothing below it is.
  OwnedFd root(::open(roots_[*root_].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    problem_ = infrastructure::storage::IoError::from_errno(errno).text;
    refilter();
    return;
  }
  if (components_.empty()) {
    folder_ = std::move(root);
  } else {
    // Joined into one relative path, such as "a/b", so that the whole descent is opened from the
    // root's descriptor.
    std::string below;
    for (const std::string& component : components_) {
      if (!below.empty()) below += '/';
      below += component;
    }
    auto opened = infrastructure::storage::open_folder_beneath(root.get(), below);
    if (!opened) {
      problem_ = opened.error().text;
      refilter();
      return;
    }
    folder_ = std::move(*opened);
  }
  auto names = infrastructure::storage::list_folder(folder_.get());
  if (!names) {
    problem_ = names.error().text;
    refilter();
    return;
  }
  // Sorted by bytes on the real names, so "Z" comes before "a".
  std::ranges::sort(*names);
  std::vector<std::pair<ChooserEntry, std::string>> folders, files;
  for (std::string& name : *names) {
    if (name.front() == '.') continue;  // hidden, as the desktop's choosers keep them
    struct stat status {};
    // Links are looked at themselves and not followed. An entry that vanished after the listing is
    // skipped.
    if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A name that is not valid UTF-8 is still listed, but disabled, since what is shown is not its
    // real name.
    const bool text = base::is_valid_utf8(name);
    // Must be tested before the plain folder case. With the type "pkg" and packages allowed, the
    // folder "a.pkg" is then a document to choose; otherwise it would be a folder to enter.
    if (S_ISDIR(status.st_mode) && takes_packages(options_) && has_type(name, options_.types)) {
      // Braced initialisers run from left to right, so shown_name reads the name before it is
      // moved away.
      files.push_back({{shown_name(name), ChooserEntry::Kind::File, text}, std::move(name)});
    } else if (S_ISDIR(status.st_mode)) {
      folders.push_back({{shown_name(name), ChooserEntry::Kind::Folder, text}, std::move(name)});
    } else if (S_ISLNK(status.st_mode)) {
      // Shown so that the person sees it exists, but disabled, so activate turns it away.
      files.push_back({{shown_name(name), ChooserEntry::Kind::Link, false}, std::move(name)});
    } else if (S_ISREG(status.st_mode) && options_.pick == ChooserOptions::Pick::Files &&
               has_type(name, options_.types)) {
      files.push_back({{shown_name(name), ChooserEntry::Kind::File, text}, std::move(name)});
    }
  }
  // Folders come first, then files and links together, each group keeping its sorted order.
  for (auto* group : {&folders, &files}) {
    for (auto& [entry, raw] : *group) {
      listed_.push_back(std::move(entry));
      raw_names_.push_back(std::move(raw));
    }
  }
  refilter();
}

void RootChooser::refilter() {
  shown_.clear();
  shown_from_.clear();
  for (std::size_t i = 0; i < listed_.size(); ++i) {
    // Matches the shown name. With "art", "docs" and "notes" listed, the filter "o" shows the last
    // two and shown_from_ holds 1 and 2.
    if (!contains_folded(listed_[i].name, filter_)) continue;
    shown_.push_back(listed_[i]);
    shown_from_.push_back(i);
  }
}

// ---------------------------------------------------------------------------
// Changes

void RootChooser::activate(std::size_t index) {
  if (finished() || index >= shown_.size() || !shown_[index].enabled) return;
  const std::size_t at = shown_from_[index];
  const ChooserEntry::Kind kind = listed_[at].kind;
  // Copied, because relist clears raw_names_ while the name is still needed.
  const std::string raw = raw_names_[at];
  // The filter belonged to the old listing, and the next folder should open unfiltered.
  filter_.clear();
  switch (kind) {
    case ChooserEntry::Kind::Root:
      enter_root(at, {});
      return;
    case ChooserEntry::Kind::Folder: {
      // Built as a copy with the new name added, then handed to enter_root, which replaces the
      // position and reads the folder.
      std::vector<std::string> components = components_;
      components.push_back(raw);
      enter_root(*root_, std::move(components));
      return;
    }
    case ChooserEntry::Kind::File: {
      // Checked again at the moment of choosing: still a regular file, and
      // still reached without a link.
      auto file = infrastructure::storage::open_beneath(folder_.get(), raw, O_PATH);
      struct stat status {};
      if (file && ::fstat(file->get(), &status) == 0 &&
          (S_ISREG(status.st_mode) || (takes_packages(options_) && S_ISDIR(status.st_mode)))) {
        finish(path_of(raw));
        return;
      }
      // The entry is no longer what was listed. The chooser stays open and shows the folder as it
      // is now.
      relist();
      return;
    }
    case ChooserEntry::Kind::Link:
      return;
  }
  std::unreachable();
}

void RootChooser::up() {
  if (finished() || !root_) return;
  filter_.clear();
  // From the top of a root the way up is the list of roots, which relist shows when root_ is
  // empty. At that list itself, up does nothing.
  if (components_.empty()) {
    root_.reset();
    components_.clear();
    relist();
    return;
  }
  components_.pop_back();
  relist();
}

void RootChooser::type(std::string_view text) {
  if (finished()) return;
  filter_ += text;
  // Only the entries already read are filtered again; the disk is not touched.
  refilter();
}

void RootChooser::backspace() {
  if (finished()) return;
  if (filter_.empty()) {
    up();
    return;
  }
  // Takes off a whole character, not a byte, so the filter does not end in half of one.
  pop_character(filter_);
  refilter();
}

void RootChooser::choose_folder() {
  if (!can_choose_folder()) return;
  finish(location());
}

// Has no effect after an answer was given, since finish then has no completion left.
void RootChooser::cancel() { finish(std::nullopt); }

}  // namespace florn::platform
