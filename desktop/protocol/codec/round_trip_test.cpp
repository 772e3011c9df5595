// Round trips over many generated values: seed lines of every variant have
// their fields replaced at random by texts of the same shape (numbers,
// words, identities, paints, free texts); every line that reads is written
// and read again, and must give an equal value.

#include <bit>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/float_text.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/interaction_fields.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/separators.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// uuid() copies this text for its length and hyphens, so it has to stay in the 36-character form.
const std::string kNode = "0190a000-0000-7000-8000-000000000002";
const std::string kScene = "0190a000-0000-7000-8000-000000000003";

// Turns a seed line into random variants with the same number of fields: mutate() walks the fields
// and like() picks a generator from the look of each one it replaces. All draws come from one
// engine, so an extra draw or a changed order of calls alters what follows.
class Fields {
 public:
  explicit Fields(unsigned seed) : random_(seed) {}

  // A text of the same shape as `field`.
  std::string like(const std::string& field) {
    // Identities are tested first, since one that begins with a digit, as kNode does, would
    // otherwise be taken for a number. The length test also keeps index 8 in range.
    if (field.size() == 36 && field[8] == '-') return uuid();
    // The cast is needed because isdigit is undefined for a negative char, which a byte of a
    // multi-byte character can be. Only the first character counts, so a list such as "1;2" is
    // replaced by a single number.
    if (!field.empty() && (std::isdigit(static_cast<unsigned char>(field[0])) || field[0] == '-')) {
      return number();
    }
    // Has to come before the lower-case test below, which would treat "s,1,1,0,0,1" as a word.
    if (field.starts_with("s,") || field.starts_with("g,") || field.starts_with("i,")) return pick(kPaints);
    // Empty fields land here too, so an optional value left empty in a seed is replaced by a word
    // or free text, never by a number or an identity.
    if (field.empty() || field.find(' ') != std::string::npos || std::islower(static_cast<unsigned char>(field[0]))) {
      return coin() ? pick(kWords) : text();
    }
    // Reached by fields such as "Inter" or "Kit", and by the JSON array of a comment reply.
    return text();
  }

  // Replaces each field after the verb with probability one half.
  std::string mutate(const std::string& line) {
    FieldIter fields = split_fields(line, kUnitSeparator);
    // The first field is copied unchanged, so the mutations stay with the verb of their seed. The
    // dereference needs a line with at least one field.
    std::string out(*fields.next());
    while (auto field = fields.next()) {
      out += kUnitSeparator;
      // The generators write separators only as escapes, so a replacement cannot split into two
      // fields. In the batch seed, "1", the byte 0x1e and "undo" are one field at this level; it
      // begins with a digit, so a number replaces all of it.
      out += coin() ? like(std::string(*field)) : std::string(*field);
    }
    return out;
  }

 private:
  bool coin() { return random_() % 2 == 0; }
  template <typename List>
  std::string pick(const List& list) {
    // The list must not be empty, as the remainder by zero is undefined.
    return std::string(list[random_() % std::size(list)]);
  }
  // Four sources with about equal chance: a digit from 0 to 8, a listed special value, a
  // coordinate-sized float and a fraction of one. The small digits suit counts and indices, where
  // a large value would seldom fit the rest of the line.
  std::string number() {
    switch (random_() % 4) {
      case 0:
        return std::to_string(random_() % 9);
      case 1:
        return pick(kNumbers);
      case 2: {
        // Any finite float of coordinate size, written shortest.
        const float value = std::uniform_real_distribution<float>(-20000.0f, 20000.0f)(random_);
        return base::display_f32(value);
      }
      default:
        // Covers fields such as an opacity of 0.5; the wide range above would hardly ever land
        // between 0 and 1.
        return base::display_f32(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_));
    }
  }
  std::string uuid() {
    static const char* hex = "0123456789abcdef";
    std::string out(kNode);
    for (char& c : out) {
      if (c != '-') c = hex[random_() % 16];
    }
    // Index 14 is the first digit of the third group, which holds the version of a UUID. It is set
    // after the loop because the loop overwrites it like the other digits.
    out[14] = '7';
    return out;
  }
  std::string text() {
    // Each backslash comes with its second character, so joining pieces cannot leave half an
    // escape. The percent sign also stands alone, so a text can contain "%a" or end in "%".
    static const char* pieces[] = {"a", "\\u", "\\v", "\\g", "\\\\", "%2C", "%25", "é", " ", "Z", "%", "x"};
    std::string out;
    // Gives zero to five pieces, so the text can be empty.
    const std::size_t n = random_() % 6;
    for (std::size_t i = 0; i < n; ++i) out += pieces[random_() % std::size(pieces)];
    return out;
  }

  // Mixes plain values with unusual spellings ("+2", "-0", "1e3") and values at limits: 255 and
  // 4294967295 are the largest in 8 and 32 unsigned bits, while 16 and 200 bound the frame width
  // and icon limit of a request. A field that refuses one only makes its line not read.
  static constexpr const char* kNumbers[] = {"0", "1", "-1", "+2", "7", "15", "16", "63", "64", "0.1", "-0",
                                            "1e3", "16777215", "0.0000001", "255", "4294967295", "200"};
  // Words of many different fields share this list, so a field often gets a word that belongs
  // elsewhere, and such a line is skipped if it does not read.
  static constexpr const char* kWords[] = {
      "start", "end", "center", "stretch", "scale", "drop shadow", "layer blur", "regular", "bold", "italic",
      "normal", "auto", "multiple", "absolute", "left", "right", "justify", "top", "middle", "bottom",
      "auto width", "fixed", "clip", "ellipsis", "horizontal", "vertical", "space between", "fill", "hug",
      "multiply", "linear dodge", "inside", "outside", "butt", "round", "square", "miter", "bevel", "png", "pdf",
      "color", "text", "effect", "strokeColor", "textColor", "light", "dark", "system", "stretch", "fit", "click",
      "hover", "after delay", "navigate", "scroll to", "ease in", "target", "duration", "easing", "trigger",
      "action", "frame", "pen", "horizontal center", "vertically", "begin", "scene", "artboard", "point", "node",
      "open", "all", "dissolve", "push", "up", "instant"};
  // The replacement may have another prefix than the field it replaces, so a mutation can change
  // the form of a paint as well as its numbers.
  static constexpr const char* kPaints[] = {"s,1,1,0,0,1", "s,0,0.5,0.25,0.125,0", "i,1,,fill", "i,0,,fit,0.5",
                                            "g,1,radial,0.5,0.5,1,2,-45,2,1,0,0,1,0,0,0,1,1,1"};

  std::mt19937 random_;
};

// Mutates each seed many times; every mutation that reads must read back
// equal after writing. Returns the variant indices that read.
template <typename T, typename Decode>
std::set<std::size_t> check_round_trips(const std::vector<std::string>& seeds, Decode decode) {
  // Only unmutated seeds add to this set. A kind reached by mutation alone is not counted, so each
  // kind a caller wants counted needs a seed of its own.
  std::set<std::size_t> seen;
  // The fixed seed makes a failure repeatable. The object lives across all seeds of the call, so
  // inserting a line changes the mutations of the lines after it.
  Fields fields(20260101);
  for (const auto& seed : seeds) {
    SCOPED_TRACE(testing::PrintToString(seed));
    const auto first = decode(seed);
    // A fatal assertion is not possible in a function that returns a value, so the failure is
    // recorded here and the next line moves on to the other seeds.
    EXPECT_TRUE(first) << "seed does not read";
    if (!first) continue;
    seen.insert(first->value.index());
    for (int i = 0; i < 200; ++i) {
      // Starts from the seed each time, so changes do not pile up. A seed that is a verb alone,
      // such as "settings", comes back unchanged in all 200 rounds.
      const std::string line = fields.mutate(seed);
      const auto value = decode(line);
      // A mutation that does not read is no failure: the loop checks that decode and encode agree,
      // not which lines are accepted.
      if (!value) continue;
      // Values are compared rather than texts, because a mutated line that reads may use a
      // spelling the encoder would not choose.
      const auto again = decode(value->encode());
      EXPECT_TRUE(again) << testing::PrintToString(line);
      if (again) {
        EXPECT_EQ(*again, *value) << testing::PrintToString(line);
      }
    }
  }
  return seen;
}

// Gives Property::decode, which takes a field iterator, the shape that check_round_trips calls: a
// line in, an optional out.
std::optional<Property> read_property(const std::string& line) {
  FieldIter fields = split_fields(line, kUnitSeparator);
  return Property::decode(fields);
}

// Every property with its named-alone value (an activity needs a message).
std::vector<std::string> property_seeds(std::string_view prefix) {
  std::vector<std::string> seeds;
  // Walks the variant by index, so a property kind added to it gets a seed without a change here.
  for (std::size_t i = 0; i < std::variant_size_v<Property::Variant>; ++i) {
    // Needs from_wire to accept the word that word_at gives for each index.
    auto property = *Property::from_wire(Property::word_at(i));
    if (auto* activity = std::get_if<Property::AgentActivity>(&property.value)) activity->message = "m";
    // The prefix must bring its own separator, as "property\x1f" does in the command test.
    seeds.push_back(std::string(prefix) + property.encode());
  }
  return seeds;
}

TEST(RoundTrip, EveryProperty) {
  // With no prefix the property word is the first field, which mutate() keeps, so the mutations
  // vary only the values after it.
  const auto seeds = property_seeds("");
  const auto seen = check_round_trips<Property>(seeds, read_property);
  EXPECT_EQ(seen.size(), std::variant_size_v<Property::Variant>);
}

TEST(RoundTrip, EveryCommand) {
  // A new command kind needs a line here, or the count at the end of the test falls short. "key"
  // appears in a short and a long form because both have to read.
  std::vector<std::string> seeds{
      "historyundo", "historyredo", "settings", "zoomselection", "zoomfit", "closesettings", "onboarding",
      wire_line({"settheme", "dark"}), wire_line({"prototypemode", "1", "2", "1"}), "component",
      wire_line({"componentreset", "1", "2"}), wire_line({"componentresetall", "1"}),
      wire_line({"componentswap", "1", "2"}), "stylelibrary", wire_line({"stylecreate", "1", "color", "n"}),
      wire_line({"stylerename", "1", "2", "n"}), wire_line({"styledelete", "1", "2"}),
      wire_line({"styleapply", "1", "2"}), wire_line({"styleupdate", "1", "2"}),
      wire_line({"styledetach", "1", "text"}), wire_line({"selectionpaint", "-1", "0", "s,1,1,0,0,1"}),
      wire_line({"selectionpaintfit", "1", "0", "fit"}), wire_line({"selectiondashes", "1", "2,3"}),
      wire_line({"selectioninteraction", "1", "easing", "ease in"}), "selectioninteractionadd",
      wire_line({"selectioninteractionremove", "1"}), wire_line({"tool", "pen"}), wire_line({"scene", "1"}),
      wire_line({"layer", "1"}), wire_line({"renamelayer", "1", "2", "n"}),
      wire_line({"reorderlayer", "1", "2", "3", "0"}), wire_line({"reparentlayer", "1", "2", "3", "0", "1"}),
      wire_line({"layervisible", "1", "2", "1"}), wire_line({"layerlocked", "1", "2", "1"}),
      wire_line({"expandlayer", "1", "2", "1"}), wire_line({"selectlayermodified", "1", "2", "3", "1"}),
      wire_line({"field", "x", "1"}), wire_line({"property", "opacity", "0.5"}), "begingesture", "commitgesture",
      "abortgesture", wire_line({"align", "top"}), wire_line({"distribute", "vertically"}),
      wire_line({"report", "text"}), wire_line({"cursor", "1", "2", "0", "1", "0", "1"}),
      wire_line({"scroll", "1", "2", "3", "4"}), wire_line({"click", "1", "2", "2"}),
      wire_line({"press", "1", "0", "1", "0", "1"}), "unfocus", "takekeyboard", wire_line({"key", "a", "1"}),
      wire_line({"key", "a", "1", "1", "0", "1", "0"}), wire_line({"select", kNode, kNode}),
      wire_line({"selectadd", kNode}), "selectnone", wire_line({"threadpanel", "1"}), "toggleleftpanel",
      wire_line({"selectagentmodel", "3"}), wire_line({"agenteffort", "2"}), "zoom100"};
  // The property word is now the second field, so about half of the mutations replace it; the rest
  // vary the values of that property inside a command.
  for (auto& seed : property_seeds("property\x1f")) seeds.push_back(std::move(seed));
  const auto seen = check_round_trips<Command>(seeds, Command::decode);
  EXPECT_EQ(seen.size(), std::variant_size_v<Command::Variant>);
}

TEST(RoundTrip, EveryRequest) {
  // "settheme" and "undo" stand for the wrapped commands and edits, whose kinds have fuller lists
  // in the tests beside this one. The JSON field of the comment reply can only be replaced by free
  // text without brackets, so the replies that still read differ in their identity.
  const std::vector<std::string> seeds{
      wire_line({"commentreply", kNode, R"(["a",["b"]])"}), wire_line({"commentresolve", kNode, "1"}),
      wire_line({"onboardingendpoint", "80", std::string(64, 'a')}), wire_line({"identitylocal", "1"}),
      wire_line({"agentpoll", "a", "1"}), wire_line({"agentfinish", "1", "1"}), wire_line({"client", "n"}),
      wire_line({"settheme", "light"}), "undo", wire_line({"new", "1", "n"}),
      wire_line({"comments", "open", kScene}), wire_line({"nodes", kScene}), wire_line({"icons", "q", "0", "20"}),
      wire_line({"screenshotframe", kScene, kNode, "100"}), wire_line({"instancenodes", kNode, kNode}),
      wire_line({"prototypestart", "artboard", kScene, kNode}),
      wire_line({"prototypetrigger", kNode, "1", "hover", "end", "point", "1", "2"}),
      wire_line({"prototypeadvance", kNode, "1", "10"}), wire_line({"prototypeopenoverlay", kNode, "1", kNode}),
      wire_line({"prototypescrollto", kNode, "1", kNode}), wire_line({"prototypestop", kNode, "1"}),
  };
  check_round_trips<Request>(seeds, Request::decode);
}

// Field forms: a seed of fields, mutated; what reads is written and read
// again.
template <typename Read, typename Write>
void check_field_round_trips(const std::vector<std::string>& seeds, Read read, Write write) {
  // Separate from the generator of check_round_trips, and restarted for each call, so the calls do
  // not affect one another's values.
  Fields fields(7);
  for (const auto& seed : seeds) {
    SCOPED_TRACE(testing::PrintToString(seed));
    for (int i = 0; i < 300; ++i) {
      // mutate() never changes the first field, so a placeholder verb is put in front to let the
      // first real field vary too. substr(5) then removes it: four letters and one separator.
      // Round 0 uses the seed as it stands.
      const std::string line = i == 0 ? seed : fields.mutate("verb\x1f" + seed).substr(5);
      FieldIter iter = split_fields(line, kUnitSeparator);
      const auto value = read(iter);
      // Only the seed itself has to read; later rounds are mutations and may be refused.
      if (i == 0) {
        EXPECT_TRUE(value) << "seed does not read";
      }
      if (!value) continue;
      std::string written;
      write(written, *value);
      // The writers put a separator before each field, so the first character is dropped to get
      // back to the form of the seed. The string_view points into the written text, which has to
      // stay alive until the second read is done.
      FieldIter again_iter = split_fields(std::string_view(written).substr(1), kUnitSeparator);
      const auto again = read(again_iter);
      // Allowed here because the function returns void. It leaves only this call, so later calls
      // in the same test still run.
      ASSERT_TRUE(again) << testing::PrintToString(line);
      EXPECT_EQ(*again, *value) << testing::PrintToString(line);
    }
  }
}

TEST(RoundTrip, ValueForms) {
  // Seeds for this helper hold the fields alone, without a verb, since the readers start at the
  // first field of the value.
  check_field_round_trips({wire_line({"t", "Inter", "12", "bold", "italic", "1", "0", "0.5", "1", "-0.5"})},
                          decode_text_span, encode_text_span);
  check_field_round_trips({wire_line({"color", "s,1,1,0,0,1"}), wire_line({"effect", "drop shadow|1|1,2,3,4,0,0,0,1"}),
                           wire_line({"text", "Inter", "16", "regular", "normal", "0", "0", "0", "1", "0"})},
                          decode_style_value, encode_style_value);
  check_field_round_trips({wire_line({"fill", "1", ""})}, decode_sizing, encode_sizing);
  check_field_round_trips({wire_line({"2", kNode, kNode})}, decode_override_path, encode_override_path);
  // The helper calls the reader with the iterator alone, so the lambda fixes the strict geometry
  // check.
  check_field_round_trips(
      {wire_line({"2", "0", "0", "1", "2", "l", "1", "2", "c", "1", "2", "3", "4", "5", "6", "5", "5", "0", "1", "q",
                  "1", "2", "3", "4"})},
      [](FieldIter& f) { return decode_subpaths(f, GeometryCheck::Strict); },
      [](std::string& out, const std::vector<domain::Subpath>& s) { encode_subpaths(out, s); });
  // encode_interaction returns its text without a leading separator, so the writer adds the one
  // that the helper strips. The seeds differ in shape: "hover" is followed by "begin", but "after
  // delay" by a number.
  check_field_round_trips(
      {wire_line({"hover", "begin", "navigate", "scene", kScene, "300", "ease in", "push", "up"}),
       wire_line({"after delay", "5", "navigate", "artboard", kNode, "300", "linear"}),
       wire_line({"press", "end", "open overlay", kNode, "300", "ease out", "dissolve", "right"})},
      decode_interaction,
      [](std::string& out, const domain::Interaction& i) { out += kUnitSeparator + encode_interaction(i); });
  check_field_round_trips(
      {wire_line({"multiple", "1.5", "2", "center", "bottom", "fixed", "clip"})},
      [](FieldIter& f) -> std::optional<domain::TextBlock> {
        // decode_text_layout takes the first field apart from the rest, so it is pulled from the
        // iterator before the call.
        const auto mode = f.next();
        if (!mode) return std::nullopt;
        return decode_text_layout(*mode, f);
      },
      encode_text_layout);
}

// One line of every edit kind.
std::vector<std::string> edit_seeds() {
  // A second identity, so that edits naming two nodes, such as "group" or "adopt", name different
  // ones.
  const std::string k2 = "0190a000-0000-7000-8000-000000000004";
  // Counts must match what follows them: "group" has "2" and then two identities. The batch
  // literal is split after \x1f because the next character, 1, would be read as part of the hex
  // escape. The prototype settings line is built from a value and encoded, unlike the literal
  // lines around it.
  return {
      wire_line({"attachlibrary", "Kit", "file", "kits/ui.florn"}), wire_line({"detachlibrary", "Kit"}),
      wire_line({"newscene2d", "1", "n"}), wire_line({"erasescene", kScene}), wire_line({"renamescene", kScene, "n"}),
      wire_line({"newframe", "", "1", "2", "3", "4", "n"}), wire_line({"newnote", kNode, "comment", "1", "2", "n"}),
      wire_line({"notetext", kNode, "n"}), wire_line({"newtext", "", "1", "2", "12", "n"}),
      wire_line({"newgroup", "", "0", "1", "2", "n"}), wire_line({"group", "G", "2", kNode, k2}),
      wire_line({"ungroup", kNode}), wire_line({"newinstance", kScene, "", "0", "1", "2", "3", "4", "n"}),
      wire_line({"swapinstance", kNode, kScene}), wire_line({"setoverride", kNode, "1", k2, "opacity", "0.5"}),
      wire_line({"clearoverride", kNode, "2", kNode, k2, "fill"}), wire_line({"newstyle", "color", "s,1,1,0,0,1", "n"}),
      wire_line({"setstyle", k2, "text", "Inter", "16", "regular", "normal", "0", "0", "0", "1", "0"}),
      wire_line({"renamestyle", k2, "n"}), wire_line({"erasestyle", k2}), wire_line({"setnodestyle", kNode, k2}),
      wire_line({"setnodestyle", kNode, k2, "text"}), wire_line({"clearnodestyle", kNode, "effect"}),
      wire_line({"detachstyle", kNode, "color", "stroke"}), wire_line({"nodeexports", kNode, "1", "pdf", "2", "x"}),
      wire_line({"newicon", "", "0", "1", "2", "24", "0", "0", "0", "1", "2", "heart", "n"}),
      wire_line({"newshape", "", "ellipse,0,1,0.5", "1", "2", "3", "4", "n"}), wire_line({"setshape", kNode, "line"}),
      wire_line({"newpath", kNode, "1", "2", "3", "1", "1", "0", "0", "1", "1", "2", "0", "0", "0", "1", "1", "0", "0",
                 "1", "1", "c", "1", "2", "3", "4", "5", "6", "n"}),
      wire_line({"boolean", "exclude", "2", kNode, k2, "n"}), wire_line({"pathpoint", kNode, "0", "1", "2", "3"}),
      wire_line({"pathhandle", kNode, "0", "1", "outgoing", "2", "3"}),
      wire_line({"addpathpoint", kNode, "0", "1", "2", "3"}), wire_line({"delpathpoint", kNode, "0", "1"}),
      wire_line({"set_point_kind", kNode, "0", "1", "0"}), wire_line({"connect_points", kNode, "0", "1", "2", "3"}),
      wire_line({"insert_path_point", kNode, "0", "1", "0.5"}), wire_line({"move", kNode, "1", "2"}),
      wire_line({"resize", kNode, "1", "2"}), wire_line({"scalenodes", "1", kNode, "2", "3", "point", "1", "2"}),
      wire_line({"rotate", kNode, "45"}), wire_line({"scale", kNode, "1", "2"}), wire_line({"visible", kNode, "0"}),
      wire_line({"locked", kNode, "1"}), wire_line({"documentgrid", "1", ""}), wire_line({"mask", kNode, "1"}),
      wire_line({"clips", kNode, "0"}), Edit{Edit::PrototypeSettings{PrototypeEdit{PrototypeEdit::PrototypeDevice{}}}}.encode(),
      wire_line({"framescroll", kNode, "vertical"}), wire_line({"rename", kNode, "n"}),
      wire_line({"retext", kNode, "n"}),
      wire_line({"textstyle", kNode, "absolute", "12", "2", "left", "top", "auto width", "none"}),
      wire_line({"textspans", kNode, "1", "t", "Inter", "12", "bold", "italic", "1", "0", "0.5", "1", "-0.5"}),
      wire_line({"fill", kNode, "1", "0", "0.5", "1"}), wire_line({"paints", kNode, "s,1,1,0,0,1"}),
      wire_line({"stroke", kNode, "1", "center", "square", "round", "4", "0", "1;2", "0", "0", "0", "1"}),
      wire_line({"strokepaints", kNode, "1", "inside", "butt", "miter", "4", "0", "", "s,1,1,0,0,1"}),
      wire_line({"strokes", kNode, "1", "1", "outside", "round", "bevel", "2", "1", "3", "g,1,radial,0.5,0.5,1,2,-45,2,1,0,0,1,0,0,0,1,1,1"}),
      wire_line({"opacity", kNode, "0.5"}),
      wire_line({"effects", kNode, "2", "inner shadow", "1", "1", "2", "3", "4", "0", "0", "0", "1", "layer blur", "0", "2"}),
      wire_line({"blend", kNode, "screen"}), wire_line({"radius", kNode, "1", "2", "3", "4"}),
      wire_line({"sizing", kNode, "fixed", "", "", "fill", "1", "200"}),
      wire_line({"autolayout", kNode, "horizontal", "1", "2", "3", "4", "5", "center", "end", "0"}),
      wire_line({"constraints", kNode, "scale", "stretch", "absolute"}), wire_line({"align", "top", "1", kNode}),
      wire_line({"distribute", "horizontally", "2", kNode, k2}), "batch\x1f" "1\x1e" "undo", wire_line({"erase", kNode}),
      wire_line({"duplicate", kNode}), wire_line({"copy", kNode}), wire_line({"paste", kNode, "2"}),
      wire_line({"addinteraction", kNode, "0", "hover", "begin", "navigate", "scene", kScene, "300", "ease in", "push", "up"}),
      wire_line({"removeinteraction", kNode, "1"}), wire_line({"restack", kNode, "back"}),
      wire_line({"adopt", kNode, k2, "0"}), "undo", "redo"};
}

TEST(RoundTrip, EveryEdit) {
  const auto seen = check_round_trips<Edit>(edit_seeds(), Edit::decode);
  // Holds only if the seeds cover each alternative of the variant, so a new edit kind fails here
  // until edit_seeds has a line for it.
  EXPECT_EQ(seen.size(), std::variant_size_v<Edit::Variant>);
}

// Batches of generated edits: every kind but a batch, in groups of up to 256.
TEST(RoundTrip, EditBatches) {
  Fields fields(99);
  std::vector<Edit> edits;
  for (const auto& seed : edit_seeds()) {
    for (int i = 0; i < 40; ++i) {
      // Round 0 takes the seed unchanged, so each kind that may go into a batch is present
      // whatever the mutations give.
      auto edit = Edit::decode(i == 0 ? seed : fields.mutate(seed));
      if (edit && !std::holds_alternative<Edit::Batch>(edit->value)) edits.push_back(std::move(*edit));
    }
  }
  // Guards against a test that passes on too little: more than 600 edits fill two groups of 256
  // and leave at least 89 for a third.
  ASSERT_GT(edits.size(), 600u);
  for (std::size_t start = 0; start < edits.size(); start += 256) {
    // The last group is usually shorter: 700 edits would give the ranges 0 to 256, 256 to 512 and
    // 512 to 700.
    const std::size_t end = std::min(edits.size(), start + 256);
    // The range is copied into the batch, so the list stays whole for the next groups. The casts
    // give the signed offset that iterator arithmetic takes.
    const Edit batch{Edit::Batch{{edits.begin() + static_cast<std::ptrdiff_t>(start),
                                  edits.begin() + static_cast<std::ptrdiff_t>(end)}}};
    const auto again = Edit::decode(batch.encode());
    ASSERT_TRUE(again) << testing::PrintToString(batch.encode());
    // Compares the whole batch, so an edit that is lost, changed or moved to another place in the
    // list fails here.
    EXPECT_EQ(*again, batch);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
