/*
 * Works out the kind of a font face from a few bytes of its file. Both read_face_style overloads
 * hand a read callback, one over a file descriptor and one over a span, to the same parser, which
 * goes from the file header to the table directory to the OS/2 table. classify_face then weighs
 * the monospaced flag, the style bytes and the family names, and returns at the first that
 * decides. It also accepts the empty style that a failed parse gives.
 */
#include "text/fonts/face_kind.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace florn::text {
namespace {

constexpr std::uint32_t sfnt_tag(char a, char b, char c, char d) {
  return (std::uint32_t{static_cast<std::uint8_t>(a)} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(b)} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(c)} << 8) | std::uint32_t{static_cast<std::uint8_t>(d)};
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The OS/2 style bytes through `read(offset, size, out)`, which fills `out`
// wholly or fails. Offsets come from the file, so every one is checked by
// the read, never trusted.
template <typename Read>
std::optional<FaceStyle> parse_face_style(Read&& read, std::uint32_t index) {
  std::uint8_t header[12];
  if (!read(0, sizeof header, header)) return std::nullopt;
  // Where the face's own header starts: 0 in a plain font file, or the listed offset in a
  // collection. It has 64 bits so that adding 12 to a 32-bit offset cannot wrap.
  std::uint64_t base = 0;
  if (be32(header) == sfnt_tag('t', 't', 'c', 'f')) {
    if (index >= be32(header + 8)) return std::nullopt;
    std::uint8_t offset[4];
    // The offset list follows the 12-byte collection header, four bytes a face: index 2 is read at
    // 12 + 2 * 4 = 20.
    if (!read(12 + std::uint64_t{index} * 4, sizeof offset, offset)) return std::nullopt;
    base = be32(offset);
    // Replaces the collection's header with the face's, because the version and table count below
    // are taken from it.
    if (!read(base, sizeof header, header)) return std::nullopt;
  } else if (index != 0) {
    return std::nullopt;
  }
  const std::uint32_t version = be32(header);
  if (version != 0x00010000U && version != sfnt_tag('O', 'T', 'T', 'O') &&
      version != sfnt_tag('t', 'r', 'u', 'e')) {
    return std::nullopt;
  }
  const std::uint16_t tables = be16(header + 4);
  // A directory record is 16 bytes: tag, checksum, offset, length. The 16-bit count keeps this
  // buffer below 1 MiB whatever the file claims.
  std::vector<std::uint8_t> records(std::size_t{tables} * 16);
  if (tables == 0 || !read(base + 12, records.size(), records.data())) return std::nullopt;
  for (std::uint16_t t = 0; t < tables; ++t) {
    const std::uint8_t* record = records.data() + std::size_t{t} * 16;
    if (be32(record) != sfnt_tag('O', 'S', '/', '2')) continue;
    // sFamilyClass at 30, the ten PANOSE bytes at 32.
    if (be32(record + 12) < 42) return std::nullopt;
    std::uint8_t bytes[12];
    // Table offsets count from the start of the file even inside a collection, so base is not
    // added.
    if (!read(std::uint64_t{be32(record + 8)} + 30, sizeof bytes, bytes)) return std::nullopt;
    FaceStyle style;
    style.family_class = bytes[0];
    std::memcpy(style.panose.data(), bytes + 2, style.panose.size());
    return style;
  }
  return std::nullopt;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// What one family name says by its words, Mono before Sans before Serif
// ("Sans Mono" is monospaced, "Sans Serif" is sans).
FaceKind kind_by_name(std::string_view name) {
  bool mono = false;
  bool sans = false;
  bool serif = false;
  std::size_t start = 0;
  // Each word is compared whole, so "Sansation" does not count as sans. The last word sets start
  // to size + 1, which ends the loop.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(" -_", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view word = name.substr(start, end - start);
    mono = mono || same_word(word, "mono") || same_word(word, "monospace") || same_word(word, "monospaced");
    sans = sans || same_word(word, "sans");
    serif = serif || same_word(word, "serif");
    start = end + 1;
  }
  if (mono) return FaceKind::Monospace;
  if (sans) return FaceKind::Sans;
  if (serif) return FaceKind::Serif;
  return FaceKind::Unclassified;
}

}  // namespace

std::optional<FaceStyle> read_face_style(const std::string& path, std::uint32_t index) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  auto read = [fd](std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    std::size_t got = 0;
    while (got < size) {
      // pread may return fewer bytes than asked, so the loop goes on from got. A result of 0 is
      // the end of the file and fails the read.
      const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  auto style = parse_face_style(read, index);
  ::close(fd);
  return style;
}

std::optional<FaceStyle> read_face_style(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  auto read = [bytes](std::uint64_t offset, std::size_t size, std::uint8_t* out) {
    // Compares size with what is left after offset, since offset + size could wrap. With 200 bytes
    // and offset 190, a size of 12 fails because only 10 remain.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    std::memcpy(out, bytes.data() + offset, size);
    return true;
  };
  return parse_face_style(read, index);
}

FaceKind classify_face(const std::optional<FaceStyle>& style, std::span<const std::string> families,
                       bool monospaced) {
  if (monospaced) return FaceKind::Monospace;
  if (style) {
    // PANOSE digits mean what they say only for Latin text faces (family
    // type 2): proportion 9 is monospaced, serif styles 2 to 10 have
    // serifs, 11 to 15 are sans.
    const auto& panose = style->panose;
    if (panose[0] == 2) {
      if (panose[3] == 9) return FaceKind::Monospace;
      if (panose[1] >= 2 && panose[1] <= 10) return FaceKind::Serif;
      if (panose[1] >= 11 && panose[1] <= 15) return FaceKind::Sans;
    }
    // Reached for other PANOSE family types, and for type 2 when its digits fall outside the
    // ranges above. A class not listed leaves the decision to the names.
    switch (style->family_class) {
      case 1:  // oldstyle
      case 2:  // transitional
      case 3:  // modern
      case 4:  // clarendon
      case 5:  // slab
      case 7:  // freeform
        return FaceKind::Serif;
      case 8:
        return FaceKind::Sans;
      default:
        break;
    }
  }
  // The first name with a telling word wins: "Plain" says nothing, so "Plain Serif" after it gives
  // Serif.
  for (const std::string& name : families) {
    if (const FaceKind kind = kind_by_name(name); kind != FaceKind::Unclassified) return kind;
  }
  return FaceKind::Unclassified;
}

}  // namespace florn::text
