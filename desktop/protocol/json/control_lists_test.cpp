/*
 * Pins the text of the three kinds of list and of the import note, together with the refusals of
 * their readers. Most refusals are compared in full, position included, so a change in where the
 * reader stops shows up here as well as a change in wording.
 */
#include "protocol/json/control_lists.hpp"

#include <gtest/gtest.h>

#include "protocol/testing/json_refusal.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::LibraryRef;
using domain::LibrarySource;


// The same problem reads from an object, from a pair, and from an object with its members swapped,
// an unknown member and blanks around the list.
TEST(ProblemList, WritesCompactlyAndReadsBothForms) {
  EXPECT_EQ(problem_list_to_json({}), "[]");
  const std::vector<Diagnostic> one{{"a", "b"}};
  EXPECT_EQ(problem_list_to_json(one), R"([{"path":"a","message":"b"}])");
  EXPECT_EQ(problem_list_from_json(R"([{"path":"a","message":"b"}])"), one);
  EXPECT_EQ(problem_list_from_json(R"([["a","b"]])"), one);
  EXPECT_EQ(problem_list_from_json(R"( [{"message":"b","line":3,"path":"a"}] )"), one);

  const std::vector<Diagnostic> awkward{{"dir/x \"y\"", "line\nfeed\t\x01"}};
  const std::string text = problem_list_to_json(awkward);
  EXPECT_EQ(text, R"([{"path":"dir/x \"y\"","message":"line\nfeed\t\u0001"}])");
  EXPECT_EQ(problem_list_from_json(text), awkward);
}

// Columns count the characters taken so far. In [{"path":"a"}] the missing member is noticed at
// the closing brace, the 13th character; a repeated key is refused right after the key, at 19; a
// wrong top-level type is refused before anything is taken, at 0.
TEST(ProblemList, RefusesWhatIsNoProblemList) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"([{"path":"a"}])", "missing field `message` at line 1 column 13"},
      {R"([{"path":"a","path":"b","message":"c"}])", "duplicate field `path` at line 1 column 19"},
      {R"([["a"]])", "invalid length 1, expected struct Diagnostic with 2 elements at line 1 column 6"},
      {R"([["a","b","c"]])", "trailing characters at line 1 column 11"},
      {R"({"path":"a","message":"b"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([] [])", "trailing characters at line 1 column 4"},
      {R"([1])", "invalid type: integer `1`, expected struct Diagnostic at line 1 column 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(problem_list_from_json(c.text)), c.message);
  }
}

// The first call starts with text in `out` to show that the writer appends and does not replace.
// Letters outside ASCII pass through unescaped.
TEST(StringList, AppendsAndReadsBack) {
  std::string out = "x=";
  write_json_string_array({}, out);
  EXPECT_EQ(out, "x=[]");
  const std::vector<std::string> texts{"a\nb", "say \"hi\"", "ünï/cøde"};
  std::string text;
  write_json_string_array(texts, text);
  EXPECT_EQ(text, "[\"a\\nb\",\"say \\\"hi\\\"\",\"ünï/cøde\"]");
  EXPECT_EQ(string_list_from_json(text), texts);
  EXPECT_EQ(refusal(string_list_from_json(R"(["a",1])")),
            "invalid type: integer `1`, expected a string at line 1 column 6");
}

TEST(LibraryRefs, WriteAndReadTheSourceInEveryForm) {
  const std::vector<LibraryRef> refs{{"Icons", LibrarySource{LibrarySource::BuiltIn{"lucide"}}},
                                     {"Kit", LibrarySource{LibrarySource::File{"kit.florn"}}}};
  const std::string text = library_refs_to_json(refs);
  EXPECT_EQ(text, R"([{"name":"Icons","source":{"type":"builtIn","value":"lucide"}},)"
                  R"({"name":"Kit","source":{"type":"file","value":"kit.florn"}}])");
  EXPECT_EQ(library_refs_from_json(text), refs);
  EXPECT_EQ(library_refs_to_json({}), "[]");

  // One reference in three spellings: source members in the other order, the source as a pair, and
  // the whole reference as a pair with its type in the object form of a variant.
  const std::vector<LibraryRef> kit{refs[1]};
  for (const char* form : {R"([{"name":"Kit","source":{"value":"kit.florn","type":"file"}}])",
                           R"([{"name":"Kit","source":["file","kit.florn"]}])",
                           R"([["Kit",{"type":{"file":null},"value":"kit.florn"}]])"}) {
    SCOPED_TRACE(form);
    EXPECT_EQ(library_refs_from_json(form), kit);
  }
}

// Unknown members are errors here, while the problem list skips them. The reference and its source
// word that refusal differently, so both are pinned.
TEST(LibraryRefs, RefuseOtherMembersAndKinds) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"([{"name":"Kit","source":["file","k"],"extra":1}])",
       "unknown field `extra`, expected `name` or `source` at line 1 column 44"},
      {R"([{"name":"Kit","source":{"type":"url","value":"k"}}])",
       "unknown variant `url`, expected `builtIn` or `file` at line 1 column 37"},
      {R"([{"name":"Kit","source":{"type":"file","value":"k","x":1}}])",
       "invalid value: string \"x\", expected \"type\" or \"value\" at line 1 column 54"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(library_refs_from_json(c.text)), c.message);
  }
}

TEST(ImportNote, TheFirstNoteThatReadsGivesTheProblems) {
  const std::vector<Diagnostic> problems{{"page/1", "font missing"}};
  const std::string note = import_note(problems);
  EXPECT_EQ(note, R"(Tovrek document notes: [{"path":"page/1","message":"font missing"}])");
  // Entries two to four carry the prefix but fail in different ways: nothing after it, text that
  // is no JSON, and a path that is a number. The trailing "[]" would also read, so it shows that
  // the first readable note wins.
  const std::vector<std::string> warnings{
      "unrelated warning",
      "Tovrek document notes: ",
      "Tovrek document notes: not a list",
      "Tovrek document notes: [{\"path\":1}]",
      note,
      "Tovrek document notes: []",
  };
  EXPECT_EQ(find_import_note(warnings), problems);
  // The first four hold no readable note, so the result is nullopt; the last alone gives an empty
  // list that is present.
  EXPECT_EQ(find_import_note(std::span(warnings).first(4)), std::nullopt);
  EXPECT_EQ(find_import_note(std::span(warnings).last(1)), std::vector<Diagnostic>{});
}

}  // namespace
}  // namespace florn::protocol
