#pragma once
// FontDatabase: the faces one font system knows — font files held in memory
// and installed fonts listed by fontconfig — with family matching by weight
// and slant, per-character fallback, the generic family names, and the
// loaded FreeType and HarfBuzz objects of each face. The list of faces (a
// `FaceCatalogue`) can be shared read-only by any number of databases on any
// threads; each database keeps its own FreeType library, opened faces and
// caches, and serves one owner on one thread at a time. Start with
// `load_memory`, `load_system` and `match`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/fonts/face_kind.hpp"
#include "text/fonts/glyph_key.hpp"

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;
struct hb_face_t;

namespace florn::text {

enum class GenericFamily { Serif, SansSerif, Cursive, Fantasy, Monospace };

// The range of a variable face's wght axis.
struct WeightAxis {
  float min = 400.0F;
  float def = 400.0F;
  float max = 400.0F;
};

struct FaceRecord {
  FontFaceId id;
  std::vector<std::string> families;  // first is the face's own name
  // Where the bytes are: a shared buffer, or a file read on first use.
  std::shared_ptr<const std::vector<std::uint8_t>> memory;
  std::string path;
  std::uint32_t index = 0;  // face index within the file
  std::uint16_t weight = 400;
  bool italic = false;
  bool monospaced = false;
  bool scalable = true;
  FaceKind kind = FaceKind::Unclassified;
  std::optional<WeightAxis> wght;
};

// A face opened for shaping and outlining. Owned by its database.
struct LoadedFace {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  FT_FaceRec_* ft_face = nullptr;
  hb_face_t* hb_face = nullptr;
  std::uint32_t units_per_em = 1000;
  float ascender = 0.8F;   // in em, positive up
  float descender = 0.2F;  // in em, positive down
};

// The faces of a database with their coverage and the generic family
// names: listing installed fonts is expensive, so one catalogue is built
// once and shared, never changed once shared.
struct FaceCatalogue {
  // Code point ranges [first, last], sorted.
  using Coverage = std::vector<std::pair<char32_t, char32_t>>;
  std::vector<FaceRecord> faces;
  std::vector<Coverage> coverage;  // by slot
  std::string generics[5] = {"Times New Roman", "Arial", "Comic Sans MS", "Impact", "Courier New"};
};

class FontDatabase {
 public:
  // An empty database with a catalogue of its own.
  FontDatabase();
  // A database over a shared catalogue; changing it (loading more faces,
  // naming a generic family) gives this database its own copy first.
  explicit FontDatabase(std::shared_ptr<const FaceCatalogue> catalogue);
  FontDatabase(const FontDatabase&) = delete;
  FontDatabase& operator=(const FontDatabase&) = delete;
  ~FontDatabase();

  // Every face of a font file in memory; `prepend_family`, when not empty,
  // is put in front of each face's family names. Faces that do not load are
  // skipped; returns the ids added.
  std::vector<FontFaceId> load_memory(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                      std::string_view prepend_family = {});
  // The installed fonts fontconfig lists, except faces with any family name
  // equal, ignoring ASCII case, to one of `excluded`. Also takes the generic
  // family names (serif, sans-serif, cursive, fantasy, monospace) from
  // fontconfig.
  void load_system(std::span<const std::string_view> excluded);

  [[nodiscard]] const std::vector<FaceRecord>& faces() const { return catalogue_->faces; }
  // The catalogue as it stands, to share with other databases.
  [[nodiscard]] const std::shared_ptr<const FaceCatalogue>& catalogue() const { return catalogue_; }
  // The face in that slot with that generation, or null.
  [[nodiscard]] const FaceRecord* face(FontFaceId id) const;
  [[nodiscard]] const std::string& generic(GenericFamily family) const;
  void set_generic(GenericFamily family, std::string name);

  struct Match {
    FontFaceId face;
    bool synthetic_italic = false;  // italic asked of a face that has none
  };
  // The best face of `family` (a name or a generic keyword) for the weight
  // and slant; none when no face bears the name.
  [[nodiscard]] std::optional<Match> match(std::string_view family, std::uint16_t weight,
                                           bool italic) const;
  // A face holding `c`: the primary face, else the face nearest in kind to
  // the primary (sans, serif or monospaced; an unclassified primary counts
  // as sans): the generic family of that kind first, then the sans-serif
  // family, then the faces in database order, a face of a nearer kind
  // before any of a farther one. None when no face has it.
  [[nodiscard]] std::optional<FontFaceId> fallback(char32_t c, FontFaceId primary,
                                                   std::uint16_t weight, bool italic);
  [[nodiscard]] bool has_char(FontFaceId face, char32_t c) const;

  // Opens the face (reading its file whole on first use); null when it is
  // gone or cannot be read or parsed.
  const LoadedFace* load(FontFaceId id);
  // A HarfBuzz font at one unit per font unit with the wght axis set to
  // `weight` (clamped to the axis); null when the face does not load.
  hb_font_t* shaping_font(FontFaceId id, std::uint16_t weight);
  // The FreeType library the loaded faces belong to.
  [[nodiscard]] FT_LibraryRec_* library() const { return library_; }

 private:
  using Coverage = FaceCatalogue::Coverage;
  // The catalogue to change: this database's own, copied first when shared.
  FaceCatalogue& own_catalogue();
  FaceRecord& add_record(FaceRecord record, Coverage coverage);

  FT_LibraryRec_* library_ = nullptr;
  std::shared_ptr<const FaceCatalogue> catalogue_;
  // The catalogue was made by this database (never one handed in), so it
  // may change it while nobody else holds it.
  bool own_ = false;
  std::vector<std::unique_ptr<LoadedFace>> loaded_;  // by slot; null until loaded
  std::vector<bool> unloadable_;
  std::unordered_map<std::uint64_t, hb_font_t*> shaping_fonts_;
  std::unordered_map<std::uint64_t, std::optional<FontFaceId>> fallback_cache_;
};

// A font file read whole by ordinary reads, so a file that shrinks or
// vanishes while it is read gives null instead of faulting later.
[[nodiscard]] std::shared_ptr<const std::vector<std::uint8_t>> read_font_file(const std::string& path);

// ASCII case-insensitive equality of family names.
[[nodiscard]] bool same_family(std::string_view a, std::string_view b);

}  // namespace florn::text
