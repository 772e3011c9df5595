/*
 * Keeps a catalogue of font faces, picks among them by family, weight, slant and coverage, and
 * opens them for shaping. The two loaders turn fontconfig patterns into records that add_record
 * appends. match ranks the faces of one family, fallback builds on it to find a face for a
 * character, and load and shaping_font open FreeType and HarfBuzz objects on first use. The
 * catalogue can be shared between databases and is copied before a change, while opened faces and
 * caches belong to one database. A face's slot indexes the catalogue's faces and coverage as well
 * as loaded_ and unloadable_, so all four must grow together.
 */
#include "text/fonts/font_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include <fontconfig/fontconfig.h>
// fcfreetype.h needs fontconfig.h and FreeType first.
#include <fontconfig/fcfreetype.h>
#include <hb-ft.h>
#include <hb.h>

namespace florn::text {
namespace {

constexpr std::uint32_t wght_tag = FT_MAKE_TAG('w', 'g', 'h', 't');

void init_fontconfig() {
  static std::once_flag once;
  std::call_once(once, [] { FcInit(); });
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::uint16_t weight_from_fc(double fc_weight) {
  // fontconfig has its own weight scale: its regular, 80, becomes 400 and its bold, 200, becomes
  // 700. A value off that scale converts to a negative number, and the negated test below sends
  // that, or a NaN, to 400.
  const double w = FcWeightToOpenTypeDouble(fc_weight);
  if (!(w > 0.0)) return 400;
  return static_cast<std::uint16_t>(std::clamp(std::lround(w), 1L, 1000L));
}

std::vector<std::string> families_of(FcPattern* pattern) {
  std::vector<std::string> out;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    std::string s(reinterpret_cast<const char*>(name));
    // Drops repeated names but keeps fontconfig's order, which matters because fallback looks a
    // face's family up by the first name.
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  }
  return out;
}

// Weight, slant, spacing and scalability as fontconfig describes a face.
void describe(FcPattern* pattern, FaceRecord& record) {
  FcValue value;
  if (FcPatternGet(pattern, FC_WEIGHT, 0, &value) == FcResultMatch) {
    if (value.type == FcTypeDouble) record.weight = weight_from_fc(value.u.d);
    if (value.type == FcTypeInteger) record.weight = weight_from_fc(value.u.i);
    if (value.type == FcTypeRange) {
      double lo = 0.0;
      double hi = 0.0;
      FcRangeGetDouble(value.u.r, &lo, &hi);
      WeightAxis axis{static_cast<float>(weight_from_fc(lo)), 400.0F,
                      static_cast<float>(weight_from_fc(hi))};
      // The default is 400 unless the range leaves it out: 500 to 900 gives 500. For faces from
      // load_memory this is provisional, as the axis read from the font replaces it.
      axis.def = std::clamp(400.0F, axis.min, axis.max);
      record.wght = axis;
      record.weight = static_cast<std::uint16_t>(axis.def);
    }
  }
  int slant = 0;
  if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch) {
    // Oblique faces have a slant above roman too, so they count as italic.
    record.italic = slant > FC_SLANT_ROMAN;
  }
  int spacing = 0;
  if (FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch) {
    record.monospaced = spacing == FC_MONO;
  }
  FcBool scalable = FcTrue;
  if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch) {
    record.scalable = scalable != FcFalse;
  }
}

// The wght axis of a FreeType face, if it is variable on it.
std::optional<WeightAxis> weight_axis(FT_Library library, FT_Face face) {
  if (!FT_HAS_MULTIPLE_MASTERS(face)) return std::nullopt;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0) return std::nullopt;
  std::optional<WeightAxis> out;
  for (FT_UInt i = 0; i < mm->num_axis; ++i) {
    if (mm->axis[i].tag != wght_tag) continue;
    // FreeType gives axis values in 16.16 fixed point: 26214400 / 65536 = 400.
    out = WeightAxis{static_cast<float>(mm->axis[i].minimum) / 65536.0F,
                     static_cast<float>(mm->axis[i].def) / 65536.0F,
                     static_cast<float>(mm->axis[i].maximum) / 65536.0F};
    break;
  }
  // FT_Get_MM_Var allocated the description, so it has to be freed whether or not a weight axis
  // was found.
  FT_Done_MM_Var(library, mm);
  return out;
}

// The code points of a fontconfig character set as sorted ranges.
std::vector<std::pair<char32_t, char32_t>> coverage_of(FcPattern* pattern) {
  std::vector<std::pair<char32_t, char32_t>> out;
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch) return out;
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  // Each step fills map with the bits of one 256-character page and returns the page's first code
  // point. Pages come in ascending order.
  for (FcChar32 base = FcCharSetFirstPage(charset, map, &next); base != FC_CHARSET_DONE;
       base = FcCharSetNextPage(charset, map, &next)) {
    for (unsigned word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
      for (unsigned bit = 0; bit < 32; ++bit) {
        if ((map[word] & (1U << bit)) == 0) continue;
        // With base 0x400, word 2 and bit 5 this is 0x400 + 64 + 5 = 0x445.
        const char32_t c = base + word * 32 + bit;
        // Joins runs across word and page borders as well, so the ranges end up sorted and
        // disjoint. The binary search in has_char depends on that.
        if (!out.empty() && out.back().second + 1 == c) {
          out.back().second = c;
        } else {
          out.emplace_back(c, c);
        }
      }
    }
  }
  return out;
}

bool is_generic(std::string_view family, GenericFamily& out) {
  static constexpr std::array<std::pair<std::string_view, GenericFamily>, 5> names{{
      {"serif", GenericFamily::Serif},
      {"sans-serif", GenericFamily::SansSerif},
      {"cursive", GenericFamily::Cursive},
      {"fantasy", GenericFamily::Fantasy},
      {"monospace", GenericFamily::Monospace},
  }};
  for (const auto& [name, generic] : names) {
    // Compared exactly, unlike family names: "Serif" is looked up as a family, "serif" as the
    // generic.
    if (family == name) {
      out = generic;
      return true;
    }
  }
  return false;
}

// The kind fallback looks for: an unclassified face is taken for sans, the
// kind most text faces are.
FaceKind asked_kind(FaceKind kind) {
  return kind == FaceKind::Unclassified ? FaceKind::Sans : kind;
}

// How far a face of kind `kind` is from the kind asked for, 0 for the same
// kind. An unclassified face may be anything, so it comes before a face
// known to be of another kind; a monospaced face comes last for
// proportional text.
int kind_distance(FaceKind wanted, FaceKind kind) {
  if (kind == wanted) return 0;
  switch (wanted) {
    case FaceKind::Unclassified:
    case FaceKind::Sans:
      return kind == FaceKind::Unclassified ? 1 : kind == FaceKind::Serif ? 2 : 3;
    case FaceKind::Serif:
      return kind == FaceKind::Unclassified ? 1 : kind == FaceKind::Sans ? 2 : 3;
    case FaceKind::Monospace:
      // For monospaced text a sans face goes ahead of an unclassified one, and a serif face comes
      // last.
      return kind == FaceKind::Sans ? 1 : kind == FaceKind::Unclassified ? 2 : 3;
  }
  std::unreachable();
}

std::string_view generic_name(FaceKind kind) {
  switch (kind) {
    case FaceKind::Unclassified:
    case FaceKind::Sans:
      return "sans-serif";
    case FaceKind::Serif:
      return "serif";
    case FaceKind::Monospace:
      return "monospace";
  }
  std::unreachable();
}

}  // namespace

std::shared_ptr<const std::vector<std::uint8_t>> read_font_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A file that shrank after fstat ends the loop early and would leave zeros at the end, so the
  // partial buffer is dropped.
  if (got != bytes->size()) return nullptr;
  return bytes;
}

bool same_family(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

FontDatabase::FontDatabase() : FontDatabase(nullptr) {}

FontDatabase::FontDatabase(std::shared_ptr<const FaceCatalogue> catalogue) : catalogue_(std::move(catalogue)) {
  if (!catalogue_) {
    catalogue_ = std::make_shared<FaceCatalogue>();
    own_ = true;
  }
  init_fontconfig();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::bad_alloc();
  library_ = library;
  // A catalogue handed in may already hold faces, so the slots are sized to match it. Nothing is
  // opened until load asks for it.
  loaded_.resize(catalogue_->faces.size());
  unloadable_.resize(catalogue_->faces.size(), false);
}

FontDatabase::~FontDatabase() {
  // The order matters: fonts go before the faces they were made from, and FreeType faces before
  // their library. The font bytes are still there throughout, because the members that hold them
  // are destroyed only after this body.
  for (auto& [key, font] : shaping_fonts_) hb_font_destroy(font);
  for (auto& face : loaded_) {
    if (!face) continue;
    hb_face_destroy(face->hb_face);
    FT_Done_Face(face->ft_face);
  }
  FT_Done_FreeType(library_);
}

FaceCatalogue& FontDatabase::own_catalogue() {
  // A catalogue this database made and only it holds is its own to change;
  // one handed in or shared since is copied (its holders never see the
  // change).
  if (!own_ || catalogue_.use_count() != 1) {
    catalogue_ = std::make_shared<FaceCatalogue>(*catalogue_);
    own_ = true;
  }
  // The object was created non-const, by make_shared here or in the constructor, so writing to it
  // through the cast is defined.
  return const_cast<FaceCatalogue&>(*catalogue_);
}

// The new slot is the face's position in the catalogue, and each parallel vector gets its entry in
// the same call. The fallback cache is dropped because the new face may cover a character for
// which nothing, or only a face of a more distant kind, was found before. The returned reference,
// like any pointer from face(), may dangle after the next change, when the vector can move or the
// catalogue be replaced by a copy.
FaceRecord& FontDatabase::add_record(FaceRecord record, Coverage coverage) {
  FaceCatalogue& catalogue = own_catalogue();
  record.id = FontFaceId{static_cast<std::uint32_t>(catalogue.faces.size()), 1};
  catalogue.faces.push_back(std::move(record));
  catalogue.coverage.push_back(std::move(coverage));
  loaded_.emplace_back();
  unloadable_.push_back(false);
  fallback_cache_.clear();
  return catalogue.faces.back();
}

std::vector<FontFaceId> FontDatabase::load_memory(
    std::shared_ptr<const std::vector<std::uint8_t>> shared, std::string_view prepend_family) {
  std::vector<FontFaceId> added;
  FT_Face probe = nullptr;
  // Face index -1 makes FreeType only check the format and count the faces, so that each face of a
  // collection can be visited below. Bytes it does not recognise add nothing.
  if (FT_New_Memory_Face(library_, shared->data(), static_cast<FT_Long>(shared->size()), -1,
                         &probe) != 0) {
    return added;
  }
  const FT_Long count = probe->num_faces;
  FT_Done_Face(probe);
  for (FT_Long index = 0; index < count; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, shared->data(), static_cast<FT_Long>(shared->size()), index,
                           &face) != 0) {
      continue;
    }
    FcPattern* pattern =
        FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(""), static_cast<unsigned>(index),
                            nullptr);
    if (pattern == nullptr) {
      FT_Done_Face(face);
      continue;
    }
    FaceRecord record;
    record.families = families_of(pattern);
    if (!prepend_family.empty()) {
      // An exact copy of the name is erased first, so that it moves to the front instead of
      // appearing twice: {"A", "B"} with "B" prepended becomes {"B", "A"}.
      std::erase(record.families, std::string(prepend_family));
      record.families.insert(record.families.begin(), std::string(prepend_family));
    }
    describe(pattern, record);
    record.kind = classify_face(read_face_style(std::span<const std::uint8_t>(*shared),
                                                static_cast<std::uint32_t>(index)),
                                record.families, record.monospaced);
    // Overrides what describe took from fontconfig, also clearing it when FreeType reports no
    // weight axis. The default weight is then the font's own.
    record.wght = weight_axis(library_, face);
    if (record.wght) record.weight = static_cast<std::uint16_t>(std::lround(record.wght->def));
    // Keeps the buffer alive with the record, so load can open the face later without a path. The
    // FT_Face used here is only for inspection.
    record.memory = shared;
    record.index = static_cast<std::uint32_t>(index);
    // The character set belongs to the pattern, so its ranges are copied out before the pattern is
    // destroyed.
    Coverage coverage = coverage_of(pattern);
    FcPatternDestroy(pattern);
    const FaceRecord& added_record = add_record(std::move(record), std::move(coverage));
    added.push_back(added_record.id);
    FT_Done_Face(face);
  }
  return added;
}

void FontDatabase::load_system(std::span<const std::string_view> excluded) {
  FcPattern* all = FcPatternCreate();
  // The empty pattern selects every font, and the listed patterns carry just the properties named
  // here. A property that describe or coverage_of reads has to be in this list, or it will seem
  // absent.
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_CHARSET,
                       FC_VARIABLE, FC_SCALABLE, nullptr);
  FcFontSet* set = FcFontList(nullptr, all, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  if (set != nullptr) {
    // fontconfig's listing order is its own; files in path order keep the
    // database (and so fallback) the same from run to run.
    std::vector<std::tuple<std::string, int, FcPattern*>> listed;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* pattern = set->fonts[i];
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
      // The upper 16 bits of the index hold the instance number: 0x20001 is instance 2 of face 1,
      // while plain 1 is face 1 itself, which is kept.
      if ((index >> 16) != 0) continue;  // a named instance of a variable face
      // The pattern pointer is borrowed from the set, so the set is destroyed only after the loop
      // that uses it.
      listed.emplace_back(reinterpret_cast<const char*>(file), index, pattern);
    }
    // Sorts by path and then by index, and leaves the pattern out of the key, since pointer values
    // differ between runs.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [file, index, pattern] : listed) {
      FaceRecord record;
      record.families = families_of(pattern);
      const bool skip = std::any_of(record.families.begin(), record.families.end(),
                                    [&](const std::string& name) {
                                      return std::any_of(excluded.begin(), excluded.end(),
                                                         [&](std::string_view ex) {
                                                           return same_family(name, ex);
                                                         });
                                    });
      // One excluded name among several drops the whole face. A nameless face is dropped too,
      // since match finds faces by name and fallback takes the first one.
      if (skip || record.families.empty()) continue;
      describe(pattern, record);
      record.path = file;
      record.index = static_cast<std::uint32_t>(index);
      record.kind = classify_face(read_face_style(record.path, record.index), record.families,
                                  record.monospaced);
      add_record(std::move(record), coverage_of(pattern));
    }
    FcFontSetDestroy(set);
  }
  static constexpr std::array<std::pair<const char*, GenericFamily>, 5> generics{{
      {"serif", GenericFamily::Serif},
      {"sans-serif", GenericFamily::SansSerif},
      {"cursive", GenericFamily::Cursive},
      {"fantasy", GenericFamily::Fantasy},
      {"monospace", GenericFamily::Monospace},
  }};
  for (const auto& [name, generic] : generics) {
    // Built by hand: in fontconfig's name syntax "sans-serif" would read as
    // family "sans" at size "serif".
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    // FcFontMatch expects both substitutions first: this one applies the configured aliases and
    // preferences, the next fills in defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    if (matched != nullptr && FcPatternGetString(matched, FC_FAMILY, 0, &family) == FcResultMatch) {
      // Only the name is stored. match looks it up among the records at each use, so a family that
      // is not in the catalogue matches nothing.
      set_generic(generic, reinterpret_cast<const char*>(family));
    }
    if (matched != nullptr) FcPatternDestroy(matched);
    FcPatternDestroy(pattern);
  }
}

// Gives null for a slot past the end or a generation that differs from the record's, so callers
// can pass any id and test the result.
const FaceRecord* FontDatabase::face(FontFaceId id) const {
  if (id.slot >= catalogue_->faces.size()) return nullptr;
  const FaceRecord& record = catalogue_->faces[id.slot];
  return record.id.generation == id.generation ? &record : nullptr;
}

const std::string& FontDatabase::generic(GenericFamily family) const {
  return catalogue_->generics[static_cast<int>(family)];
}

void FontDatabase::set_generic(GenericFamily family, std::string name) {
  own_catalogue().generics[static_cast<int>(family)] = std::move(name);
  // Cached answers may have been found through the former generic family.
  fallback_cache_.clear();
}

std::optional<FontDatabase::Match> FontDatabase::match(std::string_view family,
                                                       std::uint16_t weight,
                                                       bool italic) const {
  GenericFamily generic{};
  // From here family views a string inside the catalogue, which stays in place because this method
  // changes nothing.
  if (is_generic(family, generic)) family = catalogue_->generics[static_cast<int>(generic)];
  std::vector<const FaceRecord*> named;
  for (const FaceRecord& record : catalogue_->faces) {
    for (const std::string& name : record.families) {
      if (same_family(name, family)) {
        named.push_back(&record);
        break;
      }
    }
  }
  if (named.empty()) return std::nullopt;
  // Slant is settled before weight: if any face has the wanted slant, only those compete, however
  // far off their weight. Italic asked of an upright-only family picks an upright face and sets
  // the second member of Match; upright asked of an italic-only family picks an italic face and
  // leaves it false.
  const bool has_wanted_slant = std::any_of(named.begin(), named.end(),
                                            [&](const FaceRecord* r) { return r->italic == italic; });
  const bool slant = has_wanted_slant ? italic : !italic;
  // Weight as CSS picks it: an exact (or covering variable) face first; for
  // 400 … 500 heavier up to 500, then lighter, then heavier; below 400
  // lighter first; above 500 heavier first.
  const float w = weight;
  // Ranks compare by group, then by distance, and the lowest wins. Weight 450 against faces of
  // 400, 500 and 700 gives {2, 50}, {1, 50} and {3, 250}, so 500 is picked.
  auto rank = [&](const FaceRecord& r) -> std::pair<int, float> {
    float lo = r.weight;
    float hi = r.weight;
    if (r.wght) {
      lo = r.wght->min;
      hi = r.wght->max;
    }
    if (w >= lo && w <= hi) return {0, 0.0F};
    const bool heavier = lo > w;
    const float distance = heavier ? lo - w : w - hi;
    if (w >= 400.0F && w <= 500.0F) {
      if (heavier && lo <= 500.0F) return {1, distance};
      if (!heavier) return {2, distance};
      return {3, distance};
    }
    // The preferred side wins even when it is farther: weight 300 against 100 and 400 gives {1,
    // 200} and {2, 100}, so 100 is picked.
    if (w < 400.0F) return {heavier ? 2 : 1, distance};
    return {heavier ? 1 : 2, distance};
  };
  const FaceRecord* best = nullptr;
  std::pair<int, float> best_rank{};
  for (const FaceRecord* r : named) {
    if (r->italic != slant) continue;
    const auto this_rank = rank(*r);
    // Strictly less, so the earlier record in the catalogue wins a tie.
    if (best == nullptr || this_rank < best_rank) {
      best = r;
      best_rank = this_rank;
    }
  }
  // best is set by now, since named is not empty and slant was chosen so that at least one face
  // has it.
  return Match{best->id, italic && !best->italic};
}

bool FontDatabase::has_char(FontFaceId id, char32_t c) const {
  if (face(id) == nullptr) return false;
  const Coverage& ranges = catalogue_->coverage[id.slot];
  // Finds the first range that starts after c, which leaves the one before it as the only range
  // that can hold c. With 65 to 90 and 97 to 122, c = 95 lands on the second, and the test against
  // 90 fails. Empty coverage gives begin and so false.
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](char32_t v, const auto& range) { return v < range.first; });
  return it != ranges.begin() && c <= std::prev(it)->second;
}

std::optional<FontFaceId> FontDatabase::fallback(char32_t c, FontFaceId primary,
                                                 std::uint16_t weight, bool italic) {
  if (has_char(primary, c)) return primary;
  const FaceRecord* primary_record = face(primary);
  const FaceKind wanted = primary_record != nullptr ? asked_kind(primary_record->kind) : FaceKind::Sans;
  // Packs the kind from bit 40, the character from bit 16, the weight from bit 1 and the slant in
  // bit 0. The fields stay apart for Unicode code points and weights below 32768. The primary face
  // is not part of the key, because past this point only its kind affects the result.
  const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(wanted)} << 40) |
                            (std::uint64_t{c} << 16) | (std::uint64_t{weight} << 1) | (italic ? 1 : 0);
  // An empty result is cached as well, so a character that no face covers is not searched for
  // again until the cache is cleared.
  if (auto it = fallback_cache_.find(key); it != fallback_cache_.end()) return it->second;

  // The nearest kind wins; among faces of one kind, the first offered: the
  // generic family of the wanted kind, the sans-serif family, then the
  // faces in database order.
  std::optional<FontFaceId> found;
  int found_distance = 0;
  auto offer = [&](FontFaceId id) {
    const FaceRecord* record = face(id);
    if (record == nullptr || !has_char(id, c)) return;
    const int distance = kind_distance(wanted, record->kind);
    // Only a strictly smaller distance replaces the find, which lets the order of the offers below
    // break ties.
    if (found && distance >= found_distance) return;
    found = id;
    found_distance = distance;
  };
  if (auto generic = match(generic_name(wanted), weight, italic)) offer(generic->face);
  if (auto sans = match("sans-serif", weight, italic)) offer(sans->face);
  for (const FaceRecord& record : catalogue_->faces) {
    if (found && found_distance == 0) break;
    if (!has_char(record.id, c)) continue;
    // Spares the match call for a kind that could not win anyway.
    if (found && kind_distance(wanted, record.kind) >= found_distance) continue;
    // The face of that family closest to the weight and slant asked.
    auto best = match(record.families.front(), weight, italic);
    // The family's best face by weight and slant is used only if it covers c and has the same
    // kind. Otherwise this record is offered whatever its style: when a bold face lacks c, the
    // regular that has it still serves.
    const bool better = best && has_char(best->face, c) && face(best->face)->kind == record.kind;
    offer(better ? best->face : record.id);
  }
  fallback_cache_.emplace(key, found);
  return found;
}

const LoadedFace* FontDatabase::load(FontFaceId id) {
  const FaceRecord* record = face(id);
  // A failed open is remembered, so a missing or broken file is not read again at each call.
  if (record == nullptr || unloadable_[id.slot]) return nullptr;
  if (loaded_[id.slot]) return loaded_[id.slot].get();
  // Faces from load_memory use the buffer they came in. For the others the whole file is read per
  // face, so two faces of one collection file hold two buffers.
  auto bytes = record->memory ? record->memory : read_font_file(record->path);
  FT_Face ft_face = nullptr;
  if (!bytes || FT_New_Memory_Face(library_, bytes->data(), static_cast<FT_Long>(bytes->size()),
                                   static_cast<FT_Long>(record->index), &ft_face) != 0) {
    unloadable_[id.slot] = true;
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedFace>();
  // FreeType and the HarfBuzz blob both read from this buffer without copying it, so it has to
  // outlive ft_face and hb_face.
  loaded->bytes = bytes;
  loaded->ft_face = ft_face;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes->data()),
                                   static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  loaded->hb_face = hb_face_create(blob, record->index);
  // The face holds its own reference to the blob, so the local one can go.
  hb_blob_destroy(blob);
  const unsigned upem = hb_face_get_upem(loaded->hb_face);
  loaded->units_per_em = upem == 0 ? 1000 : upem;
  // Metrics are kept as fractions of the em: an ascender of 1900 in 2000 units is 0.95. FreeType's
  // descender is negative below the baseline, so -500 becomes 0.25. Faces without an em size skip
  // this, which also avoids a division by zero.
  if (ft_face->units_per_EM != 0) {
    loaded->ascender = static_cast<float>(ft_face->ascender) / ft_face->units_per_EM;
    loaded->descender = -static_cast<float>(ft_face->descender) / ft_face->units_per_EM;
  }
  // Held through a unique_ptr, so the returned address stays valid when loaded_ grows.
  loaded_[id.slot] = std::move(loaded);
  return loaded_[id.slot].get();
}

hb_font_t* FontDatabase::shaping_font(FontFaceId id, std::uint16_t weight) {
  // One font per slot and weight: slot 3 at 700 gives 3 * 65536 + 700 = 197308. A 16-bit weight
  // cannot reach into the slot bits.
  const std::uint64_t key = (std::uint64_t{id.slot} << 16) | weight;
  if (auto it = shaping_fonts_.find(key); it != shaping_fonts_.end()) return it->second;
  const LoadedFace* loaded = load(id);
  if (loaded == nullptr) return nullptr;
  hb_font_t* font = hb_font_create(loaded->hb_face);
  const int upem = static_cast<int>(loaded->units_per_em);
  // Scaling to the em size makes HarfBuzz report positions in font units, so one font serves any
  // text size.
  hb_font_set_scale(font, upem, upem);
  if (const FaceRecord* record = face(id); record != nullptr && record->wght) {
    // A weight outside the axis is moved to its nearest end: 950 on an axis of 100 to 900 is
    // shaped at 900.
    const hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'),
                                   std::clamp(static_cast<float>(weight), record->wght->min,
                                              record->wght->max)};
    hb_font_set_variations(font, &variation, 1);
  }
  // The map owns the font and the destructor releases it, so callers must not destroy what they
  // get.
  shaping_fonts_.emplace(key, font);
  return font;
}

}  // namespace florn::text
