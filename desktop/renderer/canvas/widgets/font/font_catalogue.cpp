/*
 * Builds the sorted list of font family names and publishes it once across threads.
 * `fill_from_system` collects the names, has them filtered and sorted, and passes them to `fill`.
 * `fill` writes both lists before it stores Filled with release order; readers load that state
 * with acquire order, so whoever sees Filled sees complete lists that no longer change.
 */
#include "renderer/canvas/widgets/font/font_catalogue.hpp"

#include <algorithm>
#include <utility>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::widgets::font {

namespace catalogue_detail {

constexpr std::size_t max_name_chars = 256;

// Validity is checked first because the loop decodes without a check of its own. The limit counts
// characters, not bytes: 256 pass and 257 fail.
bool listable(std::string_view name) {
  if (!base::is_valid_utf8(name)) return false;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < name.size();) {
    const base::DecodedChar c = base::decode_at(name, at);
    if (c.value <= 31 || (c.value >= 127 && c.value <= 159)) return false;
    if (++chars > max_name_chars) return false;
    at += c.length;
  }
  return true;
}

}  // namespace catalogue_detail

const std::vector<std::string>* FontCatalogue::names() const {
  return state_.load(std::memory_order_acquire) == Filled ? &names_ : nullptr;
}

const std::vector<std::string>* FontCatalogue::lower_names() const {
  return state_.load(std::memory_order_acquire) == Filled ? &lower_ : nullptr;
}

bool FontCatalogue::fill(std::vector<std::string> names) {
  std::uint8_t expected = Empty;
  // One caller alone moves the state on from Empty. Any other gets false, even while the first is
  // still writing.
  if (!state_.compare_exchange_strong(expected, Filling, std::memory_order_acq_rel)) return false;
  lower_.reserve(names.size());
  // Must run before `names` is moved away below.
  for (const std::string& name : names) lower_.push_back(base::to_lower(name));
  names_ = std::move(names);
  state_.store(Filled, std::memory_order_release);
  return true;
}

std::vector<std::string> catalogue_names(std::vector<std::string> collected) {
  std::vector<std::pair<std::string, std::string>> keyed;  // (lower-case form, name)
  keyed.reserve(collected.size());
  for (std::string& name : collected) {
    if (!catalogue_detail::listable(name)) continue;
    std::string lower = base::to_lower(name);
    keyed.emplace_back(std::move(lower), std::move(name));
  }
  // Stable, so names that differ only in case keep the order they were collected in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  names.reserve(keyed.size());
  for (auto& [lower, name] : keyed) {
    if (!names.empty() && names.back() == name) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> family_names(const florn::text::FontDatabase& database) {
  std::vector<std::string> collected;
  for (const florn::text::FaceRecord& face : database.faces()) {
    collected.insert(collected.end(), face.families.begin(), face.families.end());
  }
  return catalogue_names(std::move(collected));
}

std::shared_ptr<const FontCatalogue> process_catalogue(
    const std::function<void(std::shared_ptr<FontCatalogue>)>& start) {
  // Never destroyed: the loading thread is detached and may outlive main.
  static const auto* const cell = new std::shared_ptr<FontCatalogue>([&start] {
    auto catalogue = std::make_shared<FontCatalogue>();
    start(catalogue);
    return catalogue;
  }());
  return *cell;
}

void fill_from_system(FontCatalogue& catalogue) {
  const std::unique_ptr<florn::text::FontSystem> fonts = text::shaper::font_system();
  catalogue.fill(family_names(fonts->database()));
}

}  // namespace florn::renderer::widgets::font
