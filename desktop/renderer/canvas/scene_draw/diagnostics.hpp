#pragma once
// `Diagnostics`: the bounded list of per-node notes that scene drawing keeps
// in a draw list (an unknown kind, an unsupported blend mode, cut-off text
// and the like). At most 256 entries; a further one sets `overflowed`.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/scene/ids.hpp"

namespace florn::renderer::scene_draw {

struct DiagnosticReason {
  // One of the SVG import texts ("unsupported SVG text", ...), kept as stored.
  struct UnsupportedSvg {
    std::string text;
    friend bool operator==(const UnsupportedSvg&, const UnsupportedSvg&) = default;
  };
  struct UnknownKind { friend bool operator==(const UnknownKind&, const UnknownKind&) = default; };
  struct UnsupportedAppearance {
    friend bool operator==(const UnsupportedAppearance&, const UnsupportedAppearance&) = default;
  };
  struct AssetUnavailable { friend bool operator==(const AssetUnavailable&, const AssetUnavailable&) = default; };
  struct DegenerateGeometry {
    friend bool operator==(const DegenerateGeometry&, const DegenerateGeometry&) = default;
  };
  struct ClippedAway { friend bool operator==(const ClippedAway&, const ClippedAway&) = default; };
  struct TextTruncated { friend bool operator==(const TextTruncated&, const TextTruncated&) = default; };
  struct DanglingOverride { friend bool operator==(const DanglingOverride&, const DanglingOverride&) = default; };
  struct DanglingStyle { friend bool operator==(const DanglingStyle&, const DanglingStyle&) = default; };

  using Kind = std::variant<UnsupportedSvg, UnknownKind, UnsupportedAppearance, AssetUnavailable,
                            DegenerateGeometry, ClippedAway, TextTruncated, DanglingOverride, DanglingStyle>;
  Kind kind;

  // The text clients see ("unknownKind", "clipped away", ...).
  [[nodiscard]] std::string_view text() const;
  // The reason whose text is `text` (byte for byte), or none.
  [[nodiscard]] static std::optional<DiagnosticReason> from_text(std::string_view text);

  friend bool operator==(const DiagnosticReason&, const DiagnosticReason&) = default;
};

// The 18 SVG import texts, in their order.
[[nodiscard]] const std::array<std::string_view, 18>& svg_reason_texts();
// All 26 reason texts: the SVG texts, then "unknownKind" … "dangling style".
[[nodiscard]] const std::array<std::string_view, 26>& reason_texts();

struct Diagnostic {
  DiagnosticReason reason;
  domain::NodeId node;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

struct Diagnostics {
  static constexpr std::size_t capacity = 256;

  std::vector<Diagnostic> entries;
  bool overflowed = false;

  // Appends; when full the entry is dropped and `overflowed` set.
  void push(domain::NodeId node, DiagnosticReason reason);
  // Appends the other's entries while there is room (the first that does not
  // fit sets `overflowed`), then takes over the other's `overflowed`.
  void absorb(const Diagnostics& other);

  friend bool operator==(const Diagnostics&, const Diagnostics&) = default;
};

}  // namespace florn::renderer::scene_draw
