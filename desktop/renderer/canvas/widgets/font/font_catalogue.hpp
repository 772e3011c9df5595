#pragma once
// `FontCatalogue`: the installed font family names the font picker lists —
// a write-once cell filled by a font loading thread and read by pickers on
// the main thread, which see either no list (still loading) or the whole
// one. `family_names` makes the list from a font database.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "text/fonts/font_database.hpp"

namespace florn::renderer::widgets::font {

class FontCatalogue {
 public:
  FontCatalogue() = default;
  FontCatalogue(const FontCatalogue&) = delete;
  FontCatalogue& operator=(const FontCatalogue&) = delete;

  // The names, or null while the catalogue is still loading.
  [[nodiscard]] const std::vector<std::string>* names() const;
  // The names lower-cased, index for index; null while loading.
  [[nodiscard]] const std::vector<std::string>* lower_names() const;
  [[nodiscard]] bool loaded() const { return names() != nullptr; }

  // Stores the list once: a filled catalogue keeps its list and answers
  // false.
  bool fill(std::vector<std::string> names);

 private:
  enum State : std::uint8_t { Empty, Filling, Filled };
  std::atomic<std::uint8_t> state_{Empty};
  std::vector<std::string> names_;
  std::vector<std::string> lower_;
};

// The family names of every face of the database, in database order:
// names of more than 256 characters or with a control character left out,
// sorted stably by their lower-case form, adjacent exact duplicates dropped.
[[nodiscard]] std::vector<std::string> family_names(const florn::text::FontDatabase& database);
// The same steps over names as collected.
[[nodiscard]] std::vector<std::string> catalogue_names(std::vector<std::string> collected);

// The process-wide catalogue, made empty on the first call, which hands it
// to `start` to begin the one font loading thread; later calls (from any
// thread) start nothing and share the same catalogue.
[[nodiscard]] std::shared_ptr<const FontCatalogue> process_catalogue(
    const std::function<void(std::shared_ptr<FontCatalogue>)>& start);
// The font loading work: builds a font system (slow: it lists every
// installed font) and fills the catalogue from its database.
void fill_from_system(FontCatalogue& catalogue);

}  // namespace florn::renderer::widgets::font
