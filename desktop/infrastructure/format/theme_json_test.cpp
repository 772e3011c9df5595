/*
 * Checks the JSON of themes and also that of library references, each with one test for writing
 * and reading back and one for refusals. The refusal tests run a table of texts through the list
 * reader and compare the whole message, so a change of wording, of member order in a record or of
 * the type a member expects shows up here. The texts are read in the Tree context throughout.
 */
#include "infrastructure/format/theme_json.hpp"

#include <string>

#include <gtest/gtest.h>

#include "infrastructure/format/library_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::LibraryRef;
using domain::LibrarySource;
using domain::Paint;
using domain::StyleValue;
using domain::Theme;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;

// One theme has a single solid colour and the other has no styles, so both a nested value and an
// empty list are covered. The expected text has the members in alphabetical order, "name" before
// "version", although the writer adds the version first.
TEST(ThemeJson, ThemesWriteTheirStylesUnderValue) {
  const std::vector<Theme> themes{
      Theme{"Dark", 1, {{"Ink", StyleValue{StyleValue::Color{{Paint{Paint::Solid{{1, 1, 1, 1}, true}}}}}}}},
      Theme{"Empty", 1, {}},
  };
  const std::string text = compact(themes_to_json_value(themes));
  EXPECT_EQ(text, R"([{"name":"Dark","styles":[{"name":"Ink","value":{"colors":[{"alpha":1.0,"blue":1.0,)"
                  R"("green":1.0,"red":1.0}],"kind":"color"}}],"version":1},{"name":"Empty","styles":[],"version":1}])");
  // Reading back the very text just written ties the two directions together: a member renamed on
  // one side alone fails here even if the expected text is updated.
  auto read = read_from(text, &read_themes, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, themes);
  // The array form goes by position in the record's order, version first, and not by the
  // alphabetical order seen in the written text.
  auto array_form = read_from(R"([[1, "Bare", []]])", &read_themes, Context::Tree);
  ASSERT_TRUE(array_form) << array_form.error().message();
  EXPECT_EQ(*array_form, (std::vector<Theme>{Theme{"Bare", 1, {}}}));
}

// The messages are compared in full, including the list of expected names, which follows the
// record's order: version, name, styles.
TEST(ThemeJson, BadThemesAreRefusedWithTheirMessages) {
  struct Case {
    std::string_view text;
    std::string message;
  };
  // The version must be an integer that fits 32 unsigned bits: 4294967295 is the largest accepted,
  // one more is refused, and so are -1 and 1.0, the latter for being a floating point number
  // despite its whole value. In the array form two elements are too few and four too many, with a
  // different message for each. The "id" case places the stray member beside "value", showing that
  // theme styles are closed as well as themes.
  const Case cases[] = {
      {R"({})", "invalid type: map, expected a sequence"},
      {R"([{"version": 1, "name": "n", "styles": [], "extra": 1}])",
       "unknown field `extra`, expected one of `version`, `name`, `styles`"},
      {R"([{"name": "n"}])", "missing field `version`"},
      {R"([{"version": 1.0, "name": "n", "styles": []}])", "invalid type: floating point `1.0`, expected u32"},
      {R"([{"version": -1, "name": "n", "styles": []}])", "invalid value: integer `-1`, expected u32"},
      {R"([{"version": 4294967296, "name": "n", "styles": []}])",
       "invalid value: integer `4294967296`, expected u32"},
      {R"([{"version": 4294967295, "name": "n", "styles": []}])", "ok"},
      {R"([{"version": 1, "name": null, "styles": []}])", "invalid type: unit value, expected a string"},
      {R"([[1, "n"]])", "invalid length 2, expected struct Theme with 3 elements"},
      {R"([[1, "n", [], 4]])", "invalid length 4, expected fewer elements in array"},
      {R"(["dark"])", "invalid type: string \"dark\", expected struct Theme"},
      {R"([{"version": 1, "name": "n", "styles": [{"name": "s", "value": {"kind": "effect", "effects": []},)"
       R"( "id": 1}]}])",
       "unknown field `id`, expected `name` or `value`"},
      {R"([{"version": 1, "name": "n", "styles": [{"name": "s"}]}])", "missing field `value`"},
      {R"([{"version": 1, "name": "n", "styles": [{"name": "s", "value": {"kind": 0}}]}])",
       "invalid type: integer `0`, expected variant identifier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A text that reads without error has the outcome "ok", which lets the accepted upper bound
    // sit in the same table as the refusals.
    EXPECT_EQ(outcome(c.text, &read_themes, Context::Tree), c.message);
  }
}

// Adjacently tagged means that the source's kind stands under "type" and its content beside it
// under "value", for the built-in and the file kind alike.
TEST(LibraryJson, LibrariesWriteAnAdjacentlyTaggedSource) {
  const std::vector<LibraryRef> libraries{
      LibraryRef{"Icons", LibrarySource{LibrarySource::BuiltIn{"lucide"}}},
      LibraryRef{"Kit", LibrarySource{LibrarySource::File{"/home/me/kit.florn"}}},
  };
  const std::string text = compact(libraries_to_json_value(libraries));
  EXPECT_EQ(text, R"([{"name":"Icons","source":{"type":"builtIn","value":"lucide"}},)"
                  R"({"name":"Kit","source":{"type":"file","value":"/home/me/kit.florn"}}])");
  auto read = read_from(text, &read_libraries, Context::Tree);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, libraries);

  const LibrarySource file{LibrarySource::File{"p"}};
  // Two other spellings of the same source: the kind as a one-member object holding null, and a
  // pair of kind and content. The writer produces neither, so reading back its output would not
  // cover them.
  for (std::string_view form : {R"({"type": {"file": null}, "value": "p"})", R"(["file", "p"])"}) {
    SCOPED_TRACE(form);
    auto source = read_from(form, &read_library_source, Context::Tree);
    ASSERT_TRUE(source) << source.error().message();
    EXPECT_EQ(*source, file);
  }
}

TEST(LibraryJson, BadLibrariesAreRefusedWithTheirMessages) {
  struct Case {
    std::string_view text;
    std::string message;
  };
  // A stray member is reported differently by level: beside "name" it is an unknown field, inside
  // "source" it is an invalid value where "type" or "value" was expected. The kind's wording
  // differs too: the number 1 under "type" should have been a string or map, but as first element
  // of the pair it should have been a variant identifier.
  const Case cases[] = {
      {R"([{"name": "n", "source": {"type": "file", "value": "p"}, "extra": 1}])",
       "unknown field `extra`, expected `name` or `source`"},
      {R"([{"source": {"type": "file", "value": "p"}}])", "missing field `name`"},
      {R"([{"name": "n", "source": {"type": "file", "value": "p", "extra": 1}}])",
       R"(invalid value: string "extra", expected "type" or "value")"},
      {R"([{"name": "n", "source": {"type": "file"}}])", "missing field `value`"},
      {R"([{"name": "n", "source": {"value": "p"}}])", "missing field `type`"},
      {R"([{"name": "n", "source": {"type": "url", "value": "p"}}])",
       "unknown variant `url`, expected `builtIn` or `file`"},
      {R"([{"name": "n", "source": {"type": 1, "value": "p"}}])", "invalid type: integer `1`, expected string or map"},
      {R"([{"name": "n", "source": {"type": {"file": 1}, "value": "p"}}])",
       "invalid type: integer `1`, expected unit"},
      {R"([{"name": "n", "source": {"type": "file", "value": null}}])",
       "invalid type: unit value, expected a string"},
      {R"([{"name": "n", "source": ["file"]}])", "invalid length 1, expected adjacently tagged enum LibrarySource"},
      {R"([{"name": "n", "source": ["file", "p", 3]}])", "invalid length 3, expected fewer elements in array"},
      {R"([{"name": "n", "source": [1, "p"]}])", "invalid type: integer `1`, expected variant identifier"},
      {R"([{"name": "n", "source": "lucide"}])",
       "invalid type: string \"lucide\", expected adjacently tagged enum LibrarySource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_libraries, Context::Tree), c.message);
  }
}

}  // namespace
}  // namespace florn::infrastructure::format
