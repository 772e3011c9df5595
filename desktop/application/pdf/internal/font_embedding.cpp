/*
 * Turns each font collected in the writer state into a subset holding just the glyphs used, and
 * writes it as a composite PDF font. `embed_fonts` walks the fonts in order and `embed_font` does
 * the work for one: HarfBuzz pins the axes and subsets the face, then the font dictionaries,
 * widths, code maps and font file are written under numbers reserved from the state. Character
 * codes were assigned earlier, in `used.glyphs`; here they are tied to the renumbered glyphs of
 * the subset. Metrics and widths are read from the original face, not from the subset.
 */
#include "application/pdf/internal/font_embedding.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

namespace {

// The destroy function is a template argument, so the deleter holds no state and each HarfBuzz
// handle releases its own reference on every return path.
template <typename T, void (*Destroy)(T*)>
struct HbDeleter {
  void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using Font = std::unique_ptr<hb_font_t, HbDeleter<hb_font_t, hb_font_destroy>>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;
using SubsetPlan = std::unique_ptr<hb_subset_plan_t, HbDeleter<hb_subset_plan_t, hb_subset_plan_destroy>>;

constexpr hb_tag_t kWeightAxis = HB_TAG('w', 'g', 'h', 't');

// A font table's bytes, empty when the face lacks it.
class Table {
 public:
  Table(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
    unsigned length = 0;
    data_ = hb_blob_get_data(blob_.get(), &length);
    length_ = length;
  }
  // Reinterprets the 16 bits as signed: 0xFF38 reads as -200, as descenders often need.
  std::optional<std::int32_t> i16(std::size_t at) const {
    const auto u = u16(at);
    if (!u) return std::nullopt;
    return static_cast<std::int16_t>(*u);
  }
  // Font tables are big-endian, so the first byte is the high one. A read past the end gives
  // nullopt, which lets callers handle a short or absent table through a default.
  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (data_ == nullptr || at + 2 > length_) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[at]) << 8 |
                                      static_cast<std::uint8_t>(data_[at + 1]));
  }
  std::optional<std::int32_t> i32(std::size_t at) const {
    const auto hi = u16(at);
    const auto lo = u16(at + 2);
    if (!hi || !lo) return std::nullopt;
    return static_cast<std::int32_t>(*hi << 16 | *lo);
  }

 private:
  Blob blob_;
  // Points into `blob_`, so it is valid only while this object lives.
  const char* data_ = nullptr;
  std::size_t length_ = 0;
};

// Lengths are in the font's design units and are scaled to 1000 per em by the caller; the italic
// angle is in degrees.
struct Metrics {
  float units_per_em = 1000.0F;
  float ascender = 0.0F;
  float descender = 0.0F;
  std::optional<float> cap_height;
  float italic_angle = 0.0F;
  float bbox[4] = {0, 0, 0, 0};
};

Metrics read_metrics(hb_face_t* face) {
  Metrics m;
  m.units_per_em = static_cast<float>(hb_face_get_upem(face));
  const Table hhea(face, HB_TAG('h', 'h', 'e', 'a'));
  m.ascender = static_cast<float>(hhea.i16(4).value_or(0));
  m.descender = static_cast<float>(hhea.i16(6).value_or(0));
  const Table os2(face, HB_TAG('O', 'S', '/', '2'));
  // The cap height exists only from version 2 of this table on; for older ones it stays empty and
  // the descriptor uses the ascender.
  if (os2.u16(0).value_or(0) >= 2) {
    if (const auto cap = os2.i16(88)) m.cap_height = static_cast<float>(*cap);
  }
  const Table post(face, HB_TAG('p', 'o', 's', 't'));
  // The angle is 16.16 fixed point: 0xFFF40000 is -786432, and divided by 65536 that is -12
  // degrees.
  if (const auto angle = post.i32(4)) m.italic_angle = static_cast<float>(*angle) / 65536.0F;
  const Table head(face, HB_TAG('h', 'e', 'a', 'd'));
  for (std::size_t i = 0; i < 4; ++i) m.bbox[i] = static_cast<float>(head.i16(36 + 2 * i).value_or(0));
  return m;
}

// Returns the first non-empty PostScript name, whatever its language. The first call only
// measures; the second needs one more byte for the terminator and then reports the length without
// it. A 12-byte name gets a 13-byte buffer and is cut back to 12.
std::optional<std::string> postscript_name(hb_face_t* face) {
  unsigned count = 0;
  const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
  for (unsigned i = 0; i < count; ++i) {
    if (entries[i].name_id != HB_OT_NAME_ID_POSTSCRIPT_NAME) continue;
    unsigned size = 0;
    const unsigned length = hb_ot_name_get_utf8(face, entries[i].name_id, entries[i].language,
                                                &size, nullptr);
    if (length == 0) continue;
    std::string text(length + 1, '\0');
    unsigned capacity = length + 1;
    hb_ot_name_get_utf8(face, entries[i].name_id, entries[i].language, &capacity, text.data());
    text.resize(capacity);
    return text;
  }
  return std::nullopt;
}

// Pins every variation axis: weight at the asked weight, the rest at their
// defaults, so the subset is the static instance the text was shaped with.
void pin_axes(hb_subset_input_t* input, hb_face_t* face, hb_font_t* font, std::uint16_t weight) {
  const unsigned axis_count = hb_ot_var_get_axis_count(face);
  // A face without axes needs no pinning, and the font keeps its default outlines.
  if (axis_count == 0) return;
  std::vector<hb_ot_var_axis_info_t> axes(axis_count);
  unsigned n = axis_count;
  hb_ot_var_get_axis_infos(face, 0, &n, axes.data());
  std::vector<hb_variation_t> variations;
  for (unsigned i = 0; i < n; ++i) {
    if (axes[i].tag == kWeightAxis) {
      // A weight outside the axis is moved to its nearest end: 900 on an axis of 100 to 700
      // becomes 700. The same value goes to the subset and to `font`, so the widths read later
      // match the embedded outlines.
      const float value = std::clamp(static_cast<float>(weight), axes[i].min_value, axes[i].max_value);
      hb_subset_input_pin_axis_location(input, face, axes[i].tag, value);
      variations.push_back({axes[i].tag, value});
    } else {
      hb_subset_input_pin_axis_to_default(input, face, axes[i].tag);
    }
  }
  // Axes left out of the list take their defaults, matching the pins above.
  hb_font_set_variations(font, variations.data(), static_cast<unsigned>(variations.size()));
}

// Decodes UTF-8 and writes UTF-16 as hex digits, the form a ToUnicode map takes. A byte that
// cannot start a sequence, or a sequence cut off by the end of the text, yields FFFD and advances
// one byte, so the loop always ends.
std::string hex_utf16(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
      cp = (c & 0x1FU) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3FU);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
      cp = (c & 0x0FU) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3FU) << 6 |
           (static_cast<unsigned char>(text[i + 2]) & 0x3FU);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
      cp = (c & 0x07U) << 18 | (static_cast<unsigned char>(text[i + 1]) & 0x3FU) << 12 |
           (static_cast<unsigned char>(text[i + 2]) & 0x3FU) << 6 |
           (static_cast<unsigned char>(text[i + 3]) & 0x3FU);
      len = 4;
    }
    i += len;
    if (cp > 0xFFFF) {
      // Splits a code point above FFFF into a surrogate pair: 1F600 leaves F600, whose upper bits
      // give D83D and lower ten bits DE00.
      cp -= 0x10000;
      fmt::format_to(std::back_inserter(out), "{:04X}{:04X}", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
    } else {
      fmt::format_to(std::back_inserter(out), "{:04X}", cp);
    }
  }
  return out;
}

// Opening of the CMap that maps two-byte codes to glyphs for CFF fonts; `embed_font` appends the
// entries and then the footer.
constexpr std::string_view kEncodingHeader =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry "
    "(Adobe) /Ordering (Identity) /Supplement 0 >> def\n/CMapName /FlornEncoding def\n/CMapType 1 "
    "def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
constexpr std::string_view kEncodingFooter =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

std::expected<void, PdfError> embed_font(WriterState& state, std::size_t index) {
  const UsedFont& used = state.fonts[index];
  const auto& bytes = used.font->bytes;
  // Read-only mode makes HarfBuzz use the bytes in place, so the font's buffer must outlive the
  // blob and the face made from it.
  Blob blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                           nullptr));
  Face face(hb_face_create(blob.get(), used.font->face_index));
  // HarfBuzz returns an empty face rather than null for unreadable data, so a glyph count of zero
  // is how bad bytes show. The em size must be non-zero because it is a divisor below.
  if (hb_face_get_glyph_count(face.get()) == 0 || hb_face_get_upem(face.get()) == 0) {
    return std::unexpected(PdfError::Passed{"malformed font"});
  }
  Font font(hb_font_create(face.get()));
  const int upem = static_cast<int>(hb_face_get_upem(face.get()));
  // With the scale equal to the em size, advances come back in design units.
  hb_font_set_scale(font.get(), upem, upem);

  SubsetInput input(hb_subset_input_create_or_fail());
  if (!input) return std::unexpected(PdfError::Passed{"font subsetting failed"});
  hb_set_t* glyph_set = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is the font's missing-glyph shape and is kept even if no text used it.
  hb_set_add(glyph_set, 0);
  // One glyph can appear under several keys with different texts; the set keeps it once.
  for (const auto& [key, code] : used.glyphs) hb_set_add(glyph_set, key.first);
  hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  // The text is already shaped into glyph ids, so the layout tables have no further use in the
  // embedded file.
  for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F')}) {
    hb_set_add(drop, tag);
  }
  pin_axes(input.get(), face.get(), font.get(), used.weight);

  SubsetPlan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
  if (!plan) return std::unexpected(PdfError::Passed{"font subsetting failed"});
  // The map is owned by `plan`, which therefore has to stay alive while the new ids are looked up.
  const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
  Face subset(hb_subset_plan_execute_or_fail(plan.get()));
  if (!subset) return std::unexpected(PdfError::Passed{"font subsetting failed"});
  Blob subset_blob(hb_face_reference_blob(subset.get()));
  unsigned subset_length = 0;
  const char* subset_data = hb_blob_get_data(subset_blob.get(), &subset_length);
  // A view into `subset_blob`, which must live until the font stream is written at the end.
  const std::string_view file(subset_data == nullptr ? "" : subset_data, subset_length);
  // This signature marks CFF outlines. The flag decides how codes reach glyphs, how widths are
  // keyed and which font-file entry is used.
  const bool cff = file.substr(0, 4) == "OTTO";

  const Metrics metrics = read_metrics(face.get());
  // Converts design units to thousandths of an em: with 2048 units per em, an advance of 1024
  // becomes 500.
  const float s = 1000.0F / metrics.units_per_em;
  const std::string base_font =
      fmt::format("{}+{}", subset_tag(index),
                  postscript_name(face.get()).value_or(fmt::format("FlornFace{}", index)));

  // Takes six numbers and relies on their being consecutive: n is the descendant font, n + 1 the
  // descriptor, n + 2 the font file, n + 3 the ToUnicode map, n + 4 the glyph map for TrueType and
  // n + 5 the encoding for CFF. The top-level font uses `used.number`, which was set beforehand.
  std::int32_t n = state.reserve();
  for (int i = 0; i < 5; ++i) state.reserve();

  // Filled in the iteration order of `used.glyphs`; the later loops step through both together by
  // position.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> new_ids;  // code, new id
  for (const auto& [key, code] : used.glyphs) {
    const hb_codepoint_t mapped = hb_map_get(old_to_new, key.first);
    if (mapped == HB_MAP_VALUE_INVALID) return std::unexpected(PdfError::Passed{"missing subset glyph"});
    new_ids.emplace_back(code, mapped);
  }

  PdfSyntax type0;
  type0.open_dict();
  type0.key("Type").name("Font").key("Subtype").name("Type0").key("BaseFont").name(base_font);
  type0.key("DescendantFonts").open_array().ref(n).close_array();
  type0.key("ToUnicode").ref(n + 3);
  type0.key("Encoding");
  // For CFF the embedded CMap turns a code straight into the new glyph id. For TrueType,
  // Identity-H keeps the code as the CID and the map at n + 4 leads from there to the glyph.
  if (cff) {
    type0.ref(n + 5);
  } else {
    type0.name("Identity-H");
  }
  type0.close_dict();
  state.writer.write_object(used.number, type0);

  PdfSyntax cid;
  cid.open_dict();
  cid.key("Type").name("Font").key("Subtype").name(cff ? "CIDFontType0" : "CIDFontType2");
  cid.key("BaseFont").name(base_font);
  cid.key("CIDSystemInfo").open_dict();
  cid.key("Registry").literal("Adobe").key("Ordering").literal("Identity").key("Supplement").integer(0);
  cid.close_dict();
  cid.key("FontDescriptor").ref(n + 1).key("DW").integer(1000);
  if (!cff) cid.key("CIDToGIDMap").ref(n + 4);
  cid.key("W").open_array();
  std::size_t entry = 0;
  for (const auto& [key, code] : used.glyphs) {
    const hb_position_t advance = hb_font_get_glyph_h_advance(font.get(), key.first);
    // An advance outside 0..=65535 is written as zero width.
    const float units = advance >= 0 && advance <= 65535 ? static_cast<float>(advance) : 0.0F;
    // Widths are keyed by CID, which is the new glyph id for CFF and the code for TrueType, so
    // this choice must agree with the encoding chosen above.
    cid.integer(cff ? new_ids[entry].second : code);
    cid.open_array().number(s * units).close_array();
    ++entry;
  }
  cid.close_array();
  cid.close_dict();
  state.writer.write_object(n, cid);

  // Two bytes per CID, with one extra slot so that code 0 stays on glyph 0. Three glyphs give 8
  // bytes, and code 3 mapped to glyph 258 puts 01 02 in the last two.
  std::string gid_map(2 * (used.glyphs.size() + 1), '\0');
  std::string encoding(kEncodingHeader);
  std::vector<std::pair<std::uint16_t, std::string>> unicode;
  entry = 0;
  for (const auto& [key, code] : used.glyphs) {
    const std::uint32_t id = new_ids[entry++].second;
    const std::size_t at = 2 * static_cast<std::size_t>(code);
    if (at + 1 < gid_map.size()) {
      gid_map[at] = static_cast<char>((id >> 8) & 0xFF);
      gid_map[at + 1] = static_cast<char>(id & 0xFF);
    }
    unicode.emplace_back(code, key.second);
    fmt::format_to(std::back_inserter(encoding), "1 begincidchar\n<{:04X}> {}\nendcidchar\n", code, id);
  }
  encoding += kEncodingFooter;
  if (cff) state.writer.write_stream(n + 5, PdfSyntax{}, encoding);
  if (!cff) state.writer.write_stream(n + 4, PdfSyntax{}, gid_map);
  state.writer.write_stream(n + 3, PdfSyntax{}, to_unicode_map(unicode));

  PdfSyntax descriptor;
  descriptor.open_dict();
  descriptor.key("Type").name("FontDescriptor").key("FontName").name(base_font);
  descriptor.key("Flags").integer(4).key("ItalicAngle").number(metrics.italic_angle);
  descriptor.key("Ascent").number(metrics.ascender * s);
  descriptor.key("Descent").number(metrics.descender * s);
  descriptor.key("CapHeight").number(metrics.cap_height.value_or(metrics.ascender) * s);
  descriptor.key("StemV").integer(80);
  descriptor.key(cff ? "FontFile3" : "FontFile2").ref(n + 2);
  descriptor.key("FontBBox").numbers(
      {metrics.bbox[0] * s, metrics.bbox[1] * s, metrics.bbox[2] * s, metrics.bbox[3] * s});
  descriptor.close_dict();
  state.writer.write_object(n + 1, descriptor);

  PdfSyntax file_dict;
  // The length is that of the subset file as handed over here. Unlike the objects above, these
  // entries are passed without opening or closing a dictionary.
  file_dict.key("Length1").integer(static_cast<std::int64_t>(file.size()));
  if (cff) file_dict.key("Subtype").name("OpenType");
  state.writer.write_stream(n + 2, file_dict, file);
  return {};
}

}  // namespace

// Writes the index in base 26 with the lowest digit first: 0 is AAAAAA, 1 is BAAAAA and 26 is
// ABAAAA. Tags differ between fonts until the index reaches 26 to the sixth power.
std::string subset_tag(std::size_t index) {
  std::string tag(6, 'A');
  std::size_t scale = 1;
  for (std::size_t k = 0; k < 6; ++k) {
    tag[k] = static_cast<char>('A' + (index / scale) % 26);
    scale *= 26;
  }
  return tag;
}

std::string to_unicode_map(const std::vector<std::pair<std::uint16_t, std::string>>& pairs) {
  std::string out =
      "%!PS-Adobe-3.0 Resource-CMap\n%%DocumentNeededResources: procset CIDInit\n"
      "%%IncludeResource: procset CIDInit\n%%BeginResource: CMap FlornUnicode\n"
      "%%Title: (FlornUnicode Adobe UCS 0)\n%%Version: 1\n%%EndComments\n"
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo 3 dict dup begin\n    /Registry (Adobe) def\n    /Ordering (UCS) def\n"
      "    /Supplement 0 def\nend def\n/CMapName /FlornUnicode def\n/CMapVersion 1 def\n"
      "/CMapType 0 def\n/WMode 0 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A CMap block may hold at most 100 entries, so 250 pairs become blocks of 100, 100 and 50. An
  // empty list writes no block.
  for (std::size_t start = 0; start < pairs.size(); start += 100) {
    const std::size_t end = std::min(pairs.size(), start + 100);
    fmt::format_to(std::back_inserter(out), "{} beginbfchar\n", end - start);
    for (std::size_t i = start; i < end; ++i) {
      fmt::format_to(std::back_inserter(out), "<{:04X}> <{}>\n", pairs[i].first,
                     hex_utf16(pairs[i].second));
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n%%EndResource\n%%EOF";
  return out;
}

// Stops at the first font that fails and returns its error; objects already written for earlier
// fonts stay in the writer.
std::expected<void, PdfError> embed_fonts(WriterState& state) {
  for (std::size_t i = 0; i < state.fonts.size(); ++i) {
    if (auto done = embed_font(state, i); !done) return done;
  }
  return {};
}

}  // namespace florn::application::pdf::internal
