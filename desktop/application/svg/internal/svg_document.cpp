/*
 * Turns raw SVG bytes into a flat list of elements that name their children by index, or into the
 * one error that stops the read. `read_svg_document` checks size, UTF-8 and NUL bytes, has pugixml
 * build a tree, and lets `Walker` copy it into an `SvgDocument`. pugixml leaves references
 * undecoded, so `check_text` and `decode_attribute` handle them, both through `read_reference`.
 * The walk runs before the parser's own status is looked at, so a refusal in the part already read
 * wins over a later syntax error.
 */
#include "application/svg/internal/svg_document.hpp"

#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "base/text/format.hpp"

namespace florn::application::svg::internal {

namespace {

// Without parse_escapes, references reach the walk as written; with it, `&amp;lt;` would become
// `&lt;` in pugixml and then `<` in `decode_attribute`. The pi, declaration and doctype flags make
// pugixml keep those nodes, which `Walker::children` needs in order to refuse them. Comments and
// CDATA sections have no flag here, so pugixml drops them.
constexpr unsigned kParseOptions =
    pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_eol | pugi::parse_wconv_attribute;

// The byte offset of the first invalid UTF-8 sequence, or none.
[[nodiscard]] std::optional<std::size_t> invalid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of ASCII go eight bytes at a time.
    if (i + 8 <= text.size()) {
      std::uint64_t word = 0;
      // memcpy reads the word whatever the alignment of the text. The mask tests the top bit of
      // each byte, so byte order does not matter, and one non-ASCII byte sends the block to the
      // slower path below.
      std::memcpy(&word, text.data() + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0U) == 0xC0U) {
      length = 2, minimum = 0x80, code = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
      length = 3, minimum = 0x800, code = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
      length = 4, minimum = 0x10000, code = lead & 0x07U;
    } else {
      return i;
    }
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return i;
      code = (code << 6U) | (next & 0x3FU);
    }
    // `minimum` rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and belongs in
    // one byte. Surrogates and values past 0x10FFFF can have the right bit pattern too, but are
    // not UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::nullopt;
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (code >> 6U)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (code >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (code >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  }
}

[[nodiscard]] bool is_xml_char(std::uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

[[nodiscard]] bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// How one reference ("&name;") reads.
enum class ReferenceKind { Resolved, Unknown, Malformed };

struct Reference {
  ReferenceKind kind = ReferenceKind::Malformed;
  std::size_t length = 0;  // bytes from '&' to ';' inclusive
  std::string name;
};

// Reads the reference starting at `text[at]` ('&') and appends what it
// stands for to `out` when it resolves.
[[nodiscard]] Reference read_reference(std::string_view text, std::size_t at, std::string& out) {
  std::size_t end = at + 1;
  while (end < text.size() && is_name_char(text[end])) ++end;
  if (end >= text.size() || text[end] != ';') return {ReferenceKind::Malformed, 1, {}};
  // For `&amp;` at 0, `end` is 4, so the length is 5 and the name is `amp`. Unknown is the
  // starting verdict and stays for a name that is neither predefined nor numeric.
  Reference reference{ReferenceKind::Unknown, end - at + 1, std::string(text.substr(at + 1, end - at - 1))};
  const std::string& name = reference.name;
  static constexpr std::pair<std::string_view, char> kPredefined[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& [entity, character] : kPredefined) {
    if (name == entity) {
      out.push_back(character);
      reference.kind = ReferenceKind::Resolved;
      return reference;
    }
  }
  if (name.starts_with('#')) {
    const bool hex = name.size() > 1 && name[1] == 'x';
    const std::string_view digits = std::string_view(name).substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // from_chars stops at the first character it cannot use, so the `ptr` test is what refuses
    // `&#12a;`; a number too big for 32 bits fails through `ec`. `&#x41;` passes with 0x41 and
    // appends `A`.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || !is_xml_char(code)) {
      return {ReferenceKind::Malformed, reference.length, name};
    }
    append_utf8(out, code);
    reference.kind = ReferenceKind::Resolved;
  }
  return reference;
}


// Text content: the predefined entities and character references pass, any
// other name is an entity reference, a bare '&' is malformed.
[[nodiscard]] base::Result<void, SvgError> check_text(std::string_view text) {
  // Receives the resolved characters and is dropped, since element records hold no text; only the
  // verdict matters.
  std::string scratch;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const Reference reference = read_reference(text, at, scratch);
    if (reference.kind == ReferenceKind::Unknown) return std::unexpected(SvgRefusal::EntityReference);
    if (reference.kind == ReferenceKind::Malformed) {
      return std::unexpected(SvgError::Invalid{fmt::format("malformed reference at byte {} of a text", at)});
    }
  }
  return {};
}

// An attribute value with its references resolved; any other reference is
// an XML error here.
[[nodiscard]] base::Result<std::string, SvgError> decode_attribute(std::string_view name, std::string_view value) {
  std::size_t at = value.find('&');
  if (at == std::string_view::npos) return std::string(value);
  std::string decoded(value.substr(0, at));
  // A reference is never shorter than the UTF-8 it stands for, so the decoded value fits in the
  // length of the raw one.
  decoded.reserve(value.size());
  while (at < value.size()) {
    if (value[at] != '&') {
      decoded.push_back(value[at]);
      ++at;
      continue;
    }
    const Reference reference = read_reference(value, at, decoded);
    if (reference.kind == ReferenceKind::Unknown) {
      return std::unexpected(
          SvgError::Invalid{fmt::format("unknown entity reference &{}; in attribute {}", reference.name, name)});
    }
    if (reference.kind == ReferenceKind::Malformed) {
      return std::unexpected(SvgError::Invalid{fmt::format("malformed reference in attribute {}", name)});
    }
    at += reference.length;
  }
  return decoded;
}

// Local means '#' directly after the parenthesis: `url(#a)` passes, while `url("#a")`, `url( #a)`
// and a value ending in `url(` count as external. The loop goes on after a local url, so an
// external one behind it is still found.
[[nodiscard]] bool has_external_url(std::string_view value) {
  for (std::size_t at = value.find("url("); at != std::string_view::npos; at = value.find("url(", at + 1)) {
    if (at + 4 >= value.size() || value[at + 4] != '#') return true;
  }
  return false;
}

// Needs the decoded value: `&#35;a` must already be `#a` for the test of a local link to work. A
// link has to start with '#', except that an `image` may carry its picture in a `data:` value.
// Names starting with `on` are refused whatever their value.
[[nodiscard]] base::Result<void, SvgError> check_attribute(std::string_view element, std::string_view name,
                                                           std::string_view value) {
  if (name == "href" || name.ends_with(":href")) {
    const bool local = value.starts_with('#');
    const bool inline_image = element == "image" && value.starts_with("data:");
    if (!local && !inline_image) return std::unexpected(SvgRefusal::ExternalReference);
  }
  if (name.starts_with("on")) return std::unexpected(SvgRefusal::Script);
  if (has_external_url(value)) return std::unexpected(SvgRefusal::ExternalReference);
  return {};
}

// Copies the pugixml tree by mutual recursion: `children` hands each child element to `element`,
// which records it and calls `children` on it with one more open level. The first error unwinds
// the whole walk. Parents are passed as indices because `elements` grows during the walk and may
// move its records, which would leave a reference dangling.
class Walker {
 public:
  [[nodiscard]] base::Result<void, SvgError> children(const pugi::xml_node& parent,
                                                      std::optional<std::size_t> parent_index, std::size_t open) {
    for (const pugi::xml_node& child : parent.children()) {
      switch (child.type()) {
        case pugi::node_element:
          FLORN_TRY_VOID(element(child, parent_index, open));
          break;
        case pugi::node_pcdata:
          FLORN_TRY_VOID(check_text(child.value()));
          break;
        case pugi::node_pi:
          return std::unexpected(SvgRefusal::ProcessingInstruction);
        case pugi::node_declaration:
          // Only the declaration that opens the document is one.
          if (parent_index || child != parent.first_child()) {
            return std::unexpected(SvgRefusal::ProcessingInstruction);
          }
          break;
        case pugi::node_doctype:
          // '[' opens the internal subset, where entities can be declared. A doctype without one
          // passes and leaves no trace in the result.
          if (std::string_view(child.value()).find('[') != std::string_view::npos) {
            return std::unexpected(SvgRefusal::EntityDeclarations);
          }
          break;
        case pugi::node_null:
        case pugi::node_document:
        case pugi::node_cdata:
        case pugi::node_comment:
          break;
      }
    }
    return {};
  }

  [[nodiscard]] std::optional<std::size_t> root() const { return root_; }
  [[nodiscard]] SvgDocument take() { return std::move(document_); }

 private:
  [[nodiscard]] base::Result<void, SvgError> element(const pugi::xml_node& node,
                                                     std::optional<std::size_t> parent_index, std::size_t open) {
    // Both limits are tested before anything is stored: the 10000th element is accepted and the
    // next refused. `open` is the number of enclosing elements, 0 for the root, so 64 levels pass
    // and the 65th is refused.
    if (document_.elements.size() == kMaxElements) return std::unexpected(SvgRefusal::ElementCountLimit);
    if (open == kMaxNesting) return std::unexpected(SvgRefusal::NestingDepthLimit);
    SvgElement element;
    element.name = node.name();
    for (const pugi::xml_attribute& attribute : node.attributes()) {
      const std::string_view name = attribute.name();
      // pugixml accepts repeated attributes, and `emplace` would silently keep the first one, so
      // repeats are caught here.
      if (element.attributes.contains(name)) {
        return std::unexpected(SvgError::Invalid{fmt::format("repeated attribute {} on element {}", name, element.name)});
      }
      FLORN_TRY(std::string value, decode_attribute(name, attribute.value()));
      FLORN_TRY_VOID(check_attribute(element.name, name, value));
      element.attributes.emplace(std::string(name), std::move(value));
    }
    if (element.name == "script") return std::unexpected(SvgRefusal::Script);
    const std::size_t index = document_.elements.size();
    document_.elements.push_back(std::move(element));
    if (parent_index) {
      document_.elements[*parent_index].children.push_back(index);
    } else if (root_) {
      return std::unexpected(SvgRefusal::MultipleDocumentRoots);
    } else {
      root_ = index;
    }
    // The depth check above bounds this recursion at the nesting limit.
    return children(node, index, open + 1);
  }

  SvgDocument document_;
  std::optional<std::size_t> root_;
};

// The reader's own error, once every check on what it read has passed.
[[nodiscard]] SvgError reader_error(std::string_view text, const pugi::xml_parse_result& result) {
  const auto offset = static_cast<std::size_t>(result.offset);
  switch (result.status) {
    case pugi::status_no_document_element:
      return SvgRefusal::MissingSvgRoot;
    case pugi::status_end_element_mismatch: {
      // The reader names an end tag that closes nothing, a wrong end tag and
      // the end of input with elements open alike; reading what came before
      // the end tag again tells them apart.
      if (offset < 2 || offset > text.size() || text.substr(offset - 2, 2) != "</") {
        return SvgRefusal::UnclosedXmlElement;
      }
      pugi::xml_document before;
      const std::string_view prefix = text.substr(0, offset - 2);
      const auto again = before.load_buffer(prefix.data(), prefix.size(), kParseOptions, pugi::encoding_utf8);
      // In `<svg></g>` the prefix `<svg>` still has an open element, so the end tag is a wrong
      // one. In `<svg/></g>` the prefix is complete, so the end tag closes nothing and the result
      // is UnbalancedXml.
      if (again.status == pugi::status_end_element_mismatch) {
        return SvgError::Invalid{fmt::format("end tag does not match its start tag at byte {}", offset)};
      }
      return SvgRefusal::UnbalancedXml;
    }
    default:
      return SvgError::Invalid{fmt::format("{} at byte {}", result.description(), offset)};
  }
}

}  // namespace

base::Result<SvgDocument, SvgError> read_svg_document(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxDocumentBytes) return std::unexpected(SvgRefusal::DocumentSizeLimit);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto bad = invalid_utf8(text)) {
    return std::unexpected(SvgError::Invalid{fmt::format("invalid UTF-8 sequence at byte {}", *bad)});
  }
  // NUL is valid UTF-8, so the check above lets it through, but XML does not allow it.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return std::unexpected(SvgError::Invalid{fmt::format("NUL character at byte {}", nul)});
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  pugi::xml_document xml;
  const pugi::xml_parse_result result = xml.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  Walker walker;
  FLORN_TRY_VOID(walker.children(xml, std::nullopt, 0));
  if (result.status != pugi::status_ok) return std::unexpected(reader_error(text, result));
  if (!walker.root()) return std::unexpected(SvgRefusal::MissingSvgRoot);
  SvgDocument document = walker.take();
  // `front` needs the root test above. The name is compared as written, so a prefixed `svg:svg` is
  // refused.
  if (document.elements.front().name != "svg") return std::unexpected(SvgRefusal::ExpectedSvgRoot);
  return document;
}

}  // namespace florn::application::svg::internal
