// The JSON framework against the packaged libraries on the same bytes.
//
// Five texts of the shapes JSON comes in, made below: a social-media feed
// (nested objects, many short strings, unicode escapes; ~0.6 MB), an event
// catalogue (many small objects and integer arrays; ~1.7 MB), a GeoJSON-like
// polygon list (floating-point numbers; ~2.2 MB), a ~20 MB project document
// (random documents of every node kind, written as the document store
// writes them) and a search API's answer (statuses of many members in the
// API's order, long texts of raw UTF-8 with escapes and surrogate pairs;
// ~0.6 MB). Each is parsed into a tree by florn, nlohmann::json
// and simdjson's DOM parser, and pretty-written by florn and nlohmann's
// `dump(2)`. Then a generated ~50 MB document-shaped text (scenes of nested
// groups whose nodes carry transforms, paints, paths and many floats):
// parsing, typed reading through declared records, and writing.
// The same parse beside simdjson's on the standard corpora (twitter,
// citm_catalog, canada: the peers' own benchmark files) and the project
// document, read from ../shared/corpora/json or the folder named by
// FLORN_JSON_CORPORA.
// Run: build/release/bench/json_bench
//      (the corpus ratios alone: --benchmark_filter=CorpusParseOverSimdjson;
//      against simdjson's AVX2 kernel on a machine that has AVX-512:
//      SIMDJSON_FORCE_IMPLEMENTATION=haswell)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value_names.hpp"
#include "base/json/writer.hpp"
#include "base/uuid/uuid.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/format/testing/document_maker.hpp"
#include "smoke.hpp"

namespace {

using florn::json::Value;

// --- the four texts

// JSON text written in the order given (members unsorted, as other
// programs write them), compact or indented by `indent` spaces.
class TextOut {
 public:
  // An indent of 0 gives compact text; a positive one puts each member on its own line.
  explicit TextOut(int indent) : indent_(indent) {}

  // `before` has to run ahead of the push: it counts the new container as an element of the one
  // around it and places the comma there. After the push it would look at the new, empty level
  // instead.
  TextOut& open(char bracket) {
    before();
    text_ += bracket;
    counts_.push_back(0);
    return *this;
  }
  // The level is popped before the line break, so the closing bracket is indented like the line
  // that opened it. A container without elements closes on the spot, as `[]`. Each call needs an
  // open container, and the caller must pass the bracket that matches it, as neither is checked.
  TextOut& close(char bracket) {
    const int count = counts_.back();
    counts_.pop_back();
    if (count > 0) line();
    text_ += bracket;
    return *this;
  }
  // The name is written without escaping, so it must hold nothing that JSON would need escaped.
  // The flag set here lets the value that follows stay on the key's line.
  TextOut& key(std::string_view name) {
    before();
    text_ += '"';
    text_ += name;
    text_ += indent_ > 0 ? "\": " : "\":";
    after_key_ = true;
    return *this;
  }
  // Already JSON: a number, a literal or a quoted string.
  TextOut& raw(std::string_view token) {
    before();
    text_ += token;
    return *this;
  }
  // Only the quotes are added. Escapes in `text` must already be in JSON form, which is why
  // callers pass a backslash and a quote where a quote is meant.
  TextOut& string(std::string_view text) {
    before();
    text_ += '"';
    text_ += text;
    text_ += '"';
    return *this;
  }
  TextOut& number(long long value) { return raw(std::to_string(value)); }
  // Moves the text out, so this is the last call on a writer.
  std::string take() { return std::move(text_); }
  std::size_t size() const { return text_.size(); }

 private:
  // The depth is the number of open containers: with an indent of 2 and three of them open, the
  // new line starts with six spaces.
  void line() {
    if (indent_ == 0) return;
    text_ += '\n';
    text_.append(counts_.size() * static_cast<std::size_t>(indent_), ' ');
  }
  // Called ahead of each key, value and opening bracket to place what separates it from the one
  // before. A value right after its key needs nothing, a value outside any container needs
  // nothing, and the rest get a comma unless they come first. With an indent of 0, opening an
  // array and writing 1 and 2 gives `[1,2`, and the second call placed the comma.
  void before() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (counts_.empty()) return;
    // The count is read and then raised, so the first element sees 0 and gets no comma. Keys are
    // counted here, but their values are not, since those returned above.
    if (counts_.back()++ > 0) text_ += ',';
    line();
  }

  int indent_;
  std::string text_;
  // One entry for each open container, innermost last: the number of elements written in it so
  // far.
  std::vector<int> counts_;
  // True between a key and its value.
  bool after_key_ = false;
};

// Statuses of a social-media search: nested users and entities, many short
// strings, Japanese text as \u escapes and as raw UTF-8, big integer ids.
std::string feed_text() {
  // The fixed seed repeats the same text from run to run. The standard leaves the distribution's
  // method open, so another standard library may make a different text from the same seed.
  std::mt19937 random(11);
  // Both ends are included: `pick(0, 7)` can give 0 and 7.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto escaped_words = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      char unit[8];
      // Writes the six characters of an escape, not the character it names, so a parser has to
      // decode it. The code points run from 0x3041 to 0x3091, so four hex digits are enough and no
      // surrogate pair arises; with the final zero the buffer of 8 holds 7.
      std::snprintf(unit, sizeof unit, "\\u%04x", 0x3041 + pick(0, 80));
      text += unit;
      if (pick(0, 4) == 0) text += ' ';
    }
    return text;
  };
  auto word = [&] {
    static const char* kWords[] = {"sun", "flower", "tea", "river", "@kumo", "#art", "http://t.co/x1", "RT"};
    return std::string(kWords[pick(0, 7)]);
  };
  TextOut out(1);
  out.open('{').key("statuses").open('[');
  // The size is looked at between statuses, so the text passes the limit by up to one status and
  // the closing members. The ids lie above 2^53, where a double can no longer hold each integer,
  // so a parser must keep them as integers.
  for (long long id = 505874924095815681LL; out.size() < 620'000; id += pick(1, 999)) {
    out.open('{');
    out.key("metadata").open('{').key("result_type").string("recent").key("iso_language_code").string("ja").close('}');
    out.key("created_at").string("Sun Aug 31 00:29:15 +0000 2014");
    out.key("id").number(id).key("id_str").string(std::to_string(id));
    // The escapes written by `escaped_words` are followed by two characters in raw UTF-8, so one
    // string takes a parser through both forms.
    out.key("text").string(escaped_words(pick(5, 40)) + " " + word() + " \xe3\x81\x82\xe3\x81\x84");
    out.key("source").string("<a href=\\\"http://twitter.com/download/iphone\\\" rel=\\\"nofollow\\\">Twitter for iPhone</a>");
    out.key("truncated").raw("false").key("in_reply_to_status_id").raw("null");
    out.key("user").open('{');
    out.key("id").number(pick(1000, 2000000000)).key("name").string(escaped_words(pick(2, 8)));
    out.key("screen_name").string("user_" + std::to_string(pick(0, 99999)));
    out.key("location").string(pick(0, 1) ? escaped_words(3) : "");
    out.key("description").string(escaped_words(pick(0, 30)) + word());
    out.key("url").raw(pick(0, 1) ? "null" : "\"http://example.com\"");
    out.key("entities").open('{').key("description").open('{').key("urls").open('[').close(']').close('}').close('}');
    out.key("protected").raw("false").key("followers_count").number(pick(0, 100000));
    out.key("friends_count").number(pick(0, 5000)).key("listed_count").number(pick(0, 50));
    out.key("favourites_count").number(pick(0, 9000)).key("utc_offset").raw("null");
    out.key("geo_enabled").raw(pick(0, 1) ? "true" : "false").key("verified").raw("false");
    out.key("lang").string("ja").key("profile_background_color").string("C0DEED");
    out.key("profile_image_url").string("http://pbs.twimg.com/profile_images/" + std::to_string(pick(0, 1 << 30)) + "/a.jpeg");
    out.key("default_profile").raw("true").key("following").raw("false");
    out.close('}');
    out.key("geo").raw("null").key("coordinates").raw("null").key("contributors").raw("null");
    out.key("retweet_count").number(pick(0, 500)).key("favorite_count").number(pick(0, 500));
    out.key("entities").open('{');
    out.key("hashtags").open('[');
    // The count is drawn once, in the loop's first part, and then counted down; drawn in the
    // condition it would change with each turn. A draw of 0 leaves the array empty.
    for (int i = pick(0, 2); i > 0; --i) {
      const int at = pick(0, 100);
      out.open('{').key("text").string(escaped_words(2)).key("indices").open('[').number(at).number(at + 3).close(']').close('}');
    }
    out.close(']');
    out.key("symbols").open('[').close(']').key("urls").open('[').close(']');
    out.key("user_mentions").open('[');
    for (int i = pick(0, 2); i > 0; --i) {
      out.open('{').key("screen_name").string("kumo" + std::to_string(i)).key("name").string(escaped_words(3));
      out.key("id").number(pick(0, 1 << 30)).key("indices").open('[').number(3).number(10).close(']').close('}');
    }
    out.close(']').close('}');
    out.key("favorited").raw("false").key("retweeted").raw("false").key("lang").string("ja");
    out.close('}');
  }
  out.close(']');
  out.key("search_metadata").open('{').key("completed_in").raw("0.087").key("max_id").number(505874924095815681LL);
  out.key("query").string("%E4%B8%80").key("count").number(100).close('}');
  out.close('}');
  return out.take();
}

// The answer of a social network's search API as its servers write it: a
// hundred statuses, each a few dozen members in the API's own order (not
// sorted), a user of some forty members and, for many, the retweeted status
// whole with its own user; long texts and descriptions in Japanese as raw
// UTF-8, accented Latin, emoji both raw and as escaped surrogate pairs,
// escaped line feeds and slashes, and many ids, counts and flags.
std::string api_answer_text() {
  std::mt19937 random(14);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Raw UTF-8 of a code point, as the library decodes its escape.
  auto utf8 = [](std::string& out, char32_t c) {
    char escaped[24];
    // A code point below 0x10000 fits one escape; a higher one needs a pair of surrogates.
    if (c < 0x10000) {
      std::snprintf(escaped, sizeof escaped, "\"\\u%04x\"", static_cast<unsigned>(c));
    } else {
      // The 20 bits left after the subtraction are split into two halves of ten. For 0x1F600 that
      // leaves 0xF600, whose halves 0x3D and 0x200 give the pair D83D, DE00.
      const unsigned pair = static_cast<unsigned>(c) - 0x10000;
      std::snprintf(escaped, sizeof escaped, "\"\\u%04x\\u%04x\"", 0xD800 + (pair >> 10), 0xDC00 + (pair & 0x3FF));
    }
    // The quoted escape is a complete JSON text, so florn's own parser turns it into the UTF-8
    // bytes. The result is used without a test, so `c` must not be a lone surrogate; the ranges
    // passed below hold none.
    out += florn::json::parse(escaped)->as_string();
  };
  // Prose: runs of kana and kanji with ASCII words, punctuation, the odd
  // accented word, emoji and escapes mixed in, `length` characters long.
  auto prose = [&](int length) {
    std::string text;
    // `length` counts draws, not characters: one draw may add a single kana or a whole word such
    // as `iPhone`.
    for (int i = 0; i < length; ++i) {
      // One draw out of 100 settles the kind, and each limit below is the running total of the
      // shares: 0 to 54 is hiragana (55 in 100), 55 to 69 kanji (15 in 100), 70 to 74 katakana (5
      // in 100), and so on.
      const int kind = pick(0, 99);
      if (kind < 55) {
        utf8(text, static_cast<char32_t>(0x3041 + pick(0, 85)));  // hiragana
      } else if (kind < 70) {
        utf8(text, static_cast<char32_t>(0x4E00 + pick(0, 2000)));  // kanji
      } else if (kind < 75) {
        utf8(text, static_cast<char32_t>(0x30A1 + pick(0, 85)));  // katakana
      } else if (kind < 78) {
        utf8(text, 0x3001 + static_cast<char32_t>(pick(0, 1)));  // 、。
      } else if (kind < 85) {
        static const char* kWords[] = {"RT ", "@aym0566x ", "#nikoniko ", "iPhone", " ok ", "lol", "2014"};
        text += kWords[pick(0, 6)];
      } else if (kind < 88) {
        text += "caf\xc3\xa9 ";
      } else if (kind < 91) {
        utf8(text, static_cast<char32_t>(0x1F600 + pick(0, 60)));  // a raw emoji
      } else if (kind < 94) {
        char pair[16];
        // The same split into surrogates as in `utf8`, but the escape stays in the text as it is,
        // so the parsers being timed have to join the pair themselves.
        const int emoji = 0x1F600 + pick(0, 60) - 0x10000;
        std::snprintf(pair, sizeof pair, "\\u%04x\\u%04x", 0xD800 + (emoji >> 10), 0xDC00 + (emoji & 0x3FF));
        text += pair;
      } else if (kind < 96) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "\\u%04x", 0x3041 + pick(0, 85));
        text += unit;
      } else if (kind < 98) {
        // Two characters, a backslash and an n. A real line feed inside a string would not be
        // valid JSON.
        text += "\\n";
      } else {
        text += "\\\"";
      }
    }
    return text;
  };
  // Slashes are written as `\/`, an escape JSON allows but does not ask for, so each address gives
  // the parser several escapes to undo.
  auto url = [&](std::string_view host) {
    return "http:\\/\\/" + std::string(host) + "\\/" + std::to_string(pick(100000, 999999)) + "\\/a" +
           std::to_string(pick(0, 9999));
  };
  auto boolean = [&] { return pick(0, 1) ? "true" : "false"; };
  TextOut out(2);
  // Writes a whole object as one value, so the caller must have written the key just before;
  // without it the object would be placed as a further element of the container around it.
  auto user = [&] {
    const long long id = 1000000LL + pick(0, 1 << 30);
    out.open('{');
    out.key("id").number(id).key("id_str").string(std::to_string(id));
    out.key("name").string(prose(pick(2, 10))).key("screen_name").string("user_" + std::to_string(pick(0, 99999)));
    out.key("location").string(pick(0, 2) ? prose(pick(2, 8)) : "");
    out.key("description").string(prose(pick(20, 160)));
    // `raw` adds no quotes, so the address brings its own, while `null` must stay bare.
    out.key("url").raw(pick(0, 1) ? "null" : "\"" + url("t.co") + "\"");
    out.key("entities").open('{').key("description").open('{').key("urls").open('[').close(']').close('}');
    out.close('}');
    out.key("protected").raw("false").key("followers_count").number(pick(0, 100000));
    out.key("friends_count").number(pick(0, 5000)).key("listed_count").number(pick(0, 50));
    out.key("created_at").string("Sun Jul 24 " + std::to_string(pick(10, 23)) + ":12:08 +0000 2011");
    out.key("favourites_count").number(pick(0, 9000)).key("utc_offset").raw(pick(0, 1) ? "null" : "32400");
    out.key("time_zone").raw(pick(0, 1) ? "null" : "\"Tokyo\"").key("geo_enabled").raw(boolean());
    out.key("verified").raw("false").key("statuses_count").number(pick(0, 90000)).key("lang").string("ja");
    out.key("contributors_enabled").raw("false").key("is_translator").raw("false");
    out.key("is_translation_enabled").raw("false").key("profile_background_color").string("C0DEED");
    out.key("profile_background_image_url").string(url("abs.twimg.com"));
    out.key("profile_background_image_url_https").string("https:\\/\\/abs.twimg.com\\/images\\/themes\\/theme1\\/bg.png");
    out.key("profile_background_tile").raw("false").key("profile_image_url").string(url("pbs.twimg.com"));
    out.key("profile_image_url_https").string(url("pbs.twimg.com"));
    out.key("profile_banner_url").string(url("pbs.twimg.com"));
    out.key("profile_link_color").string("0084B4").key("profile_sidebar_border_color").string("C0DEED");
    out.key("profile_sidebar_fill_color").string("DDEEF6").key("profile_text_color").string("333333");
    out.key("profile_use_background_image").raw("true").key("default_profile").raw(boolean());
    out.key("default_profile_image").raw("false").key("following").raw("false");
    out.key("follow_request_sent").raw("false").key("notifications").raw("false");
    out.close('}');
  };
  // A lambda cannot call itself by name, so it is handed itself as `self`. The return type has to
  // be spelled out, because the inner call comes before the compiler could deduce it.
  auto status = [&](auto& self, long long id, bool retweet) -> void {
    out.open('{');
    out.key("metadata").open('{').key("result_type").string("recent").key("iso_language_code").string("ja").close('}');
    out.key("created_at").string("Sun Aug 31 00:" + std::to_string(pick(10, 59)) + ":15 +0000 2014");
    out.key("id").number(id).key("id_str").string(std::to_string(id));
    out.key("text").string(prose(pick(10, 140)));
    out.key("source").string("<a href=\\\"http:\\/\\/twitter.com\\/download\\/iphone\\\" rel=\\\"nofollow\\\">Twitter for iPhone<\\/a>");
    out.key("truncated").raw("false");
    // Drawn once for all five reply members, so they are either all null or all set. About one
    // status in four is a reply.
    const bool reply = pick(0, 3) == 0;
    const long long to = 100000000LL + pick(0, 1 << 30);
    out.key("in_reply_to_status_id").raw(reply ? std::to_string(id - 1000) : "null");
    out.key("in_reply_to_status_id_str").raw(reply ? "\"" + std::to_string(id - 1000) + "\"" : "null");
    out.key("in_reply_to_user_id").raw(reply ? std::to_string(to) : "null");
    out.key("in_reply_to_user_id_str").raw(reply ? "\"" + std::to_string(to) + "\"" : "null");
    out.key("in_reply_to_screen_name").raw(reply ? "\"aym0566x\"" : "null");
    out.key("user");
    user();
    out.key("geo").raw("null").key("coordinates").raw("null").key("place").raw("null").key("contributors").raw("null");
    if (retweet) {
      out.key("retweeted_status");
      // The inner status gets a lower id and `false`, which ends the recursion after one level.
      self(self, id - pick(1000, 99999), false);
    }
    out.key("retweet_count").number(pick(0, 500)).key("favorite_count").number(pick(0, 500));
    out.key("entities").open('{');
    out.key("hashtags").open('[');
    for (int i = pick(0, 2); i > 0; --i) {
      const int at = pick(0, 100);
      out.open('{').key("text").string(prose(pick(2, 6))).key("indices").open('[').number(at).number(at + 5).close(']');
      out.close('}');
    }
    out.close(']').key("symbols").open('[').close(']').key("urls").open('[');
    for (int i = pick(0, 1); i > 0; --i) {
      out.open('{').key("url").string(url("t.co")).key("expanded_url").string(url("example.com"));
      out.key("display_url").string("example.com\\/\xe2\x80\xa6").key("indices").open('[').number(40).number(62);
      out.close(']').close('}');
    }
    out.close(']').key("user_mentions").open('[');
    for (int i = pick(0, 2); i > 0; --i) {
      const long long mention = 100000000LL + pick(0, 1 << 30);
      out.open('{').key("screen_name").string("kumo" + std::to_string(i)).key("name").string(prose(pick(2, 8)));
      out.key("id").number(mention).key("id_str").string(std::to_string(mention));
      out.key("indices").open('[').number(3).number(10).close(']').close('}');
    }
    out.close(']').close('}');
    out.key("favorited").raw("false").key("retweeted").raw("false");
    // Left out of about two statuses in three, so the objects do not all have the same members.
    if (pick(0, 2) == 0) out.key("possibly_sensitive").raw("false");
    out.key("lang").string("ja");
    out.close('}');
  };
  out.open('{').key("statuses").open('[');
  long long id = 505874924095815681LL;
  while (out.size() < 620'000) {
    // About one status in three carries a retweeted one. The ids fall from here on, where those of
    // `feed_text` rise.
    status(status, id, pick(0, 2) == 0);
    id -= pick(1, 99999);
  }
  out.close(']');
  out.key("search_metadata").open('{').key("completed_in").raw("0.087").key("max_id").number(505874924095815681LL);
  out.key("max_id_str").string("505874924095815681").key("next_results").string("?max_id=505874902620889087&q=%E4%B8%80&count=100&include_entities=1");
  out.key("query").string("%E4%B8%80").key("refresh_url").string("?since_id=505874924095815681&q=%E4%B8%80&include_entities=1");
  out.key("count").number(100).key("since_id").number(0).key("since_id_str").string("0").close('}');
  out.close('}');
  return out.take();
}

// A catalogue of events and their performances: many small objects, integer
// ids and arrays of them, a few names.
std::string catalogue_text() {
  std::mt19937 random(12);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Nine digits from 100000000 to 999999999, drawn independently, so the same id may turn up
  // twice.
  auto id = [&] { return 100000000LL + pick(0, 899999999); };
  TextOut out(2);
  out.open('{');
  out.key("areaNames").open('{');
  // The keys are numbers written as strings. These 17 are the areas the performances refer to
  // below, where the offset is drawn from 0 to 16.
  for (int i = 0; i < 17; ++i) out.key(std::to_string(205705993 + i)).string("Arri\xc3\xa8re-sc\xc3\xa8ne " + std::to_string(i));
  out.close('}');
  out.key("events").open('{');
  // The number of events is fixed, and the performances after them fill the text up to its size.
  // Their `eventId` is drawn from the same 180 ids, so each one names an event listed here.
  for (int i = 0; i < 180; ++i) {
    const long long event = 138586341 + i;
    out.key(std::to_string(event)).open('{');
    out.key("description").raw("null").key("id").number(event).key("logo").raw(pick(0, 1) ? "null" : "\"/images/UE0AAAAACEKo6QAAAAZDSVRN\"");
    out.key("name").string("Concert " + std::to_string(i)).key("subTopicIds").open('[');
    for (int j = pick(1, 4); j > 0; --j) out.number(id());
    out.close(']').key("subjectCode").raw("null").key("subtitle").raw("null").key("topicIds").open('[');
    for (int j = pick(1, 3); j > 0; --j) out.number(id());
    out.close(']').close('}');
  }
  out.close('}');
  out.key("performances").open('[');
  // Checked between performances, so the text ends up to one performance and the closing brackets
  // past the limit.
  while (out.size() < 1'700'000) {
    out.open('{').key("eventId").number(138586341 + pick(0, 179)).key("id").number(id()).key("logo").raw("null");
    out.key("name").raw("null").key("prices").open('[');
    for (int j = pick(1, 4); j > 0; --j) {
      out.open('{').key("amount").number(pick(1, 300) * 250).key("audienceSubCategoryId").number(337100890);
      out.key("seatCategoryId").number(338937295 + j).close('}');
    }
    out.close(']').key("seatCategories").open('[');
    for (int j = pick(1, 3); j > 0; --j) {
      out.open('{').key("areas").open('[');
      for (int k = pick(1, 6); k > 0; --k) {
        out.open('{').key("areaId").number(205705993 + pick(0, 16)).key("blockIds").open('[').close(']').close('}');
      }
      out.close(']').key("seatCategoryId").number(338937295 + j).close('}');
    }
    // These values need more than 32 bits.
    out.close(']').key("seatMapImage").raw("null").key("start").number(1372701600000LL + pick(0, 1 << 30));
    out.key("venueCode").string("PLEYEL_PLEYEL").close('}');
  }
  out.close(']').close('}');
  return out.take();
}

// A feature collection of polygons: rings of points whose coordinates are
// widened floats printed with fifteen decimals, as map data often is.
std::string polygons_text() {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> step(-0.05F, 0.05F);
  TextOut out(0);
  out.open('{').key("type").string("FeatureCollection").key("features").open('[');
  // A feature holds 10 rings of 500 points at about 40 bytes each, some 200 kB. The size is
  // checked between features, so the text can pass the limit by nearly that much.
  while (out.size() < 2'050'000) {
    out.open('{').key("type").string("Feature").key("properties").open('{').key("name").string("Canada").close('}');
    out.key("geometry").open('{').key("type").string("Polygon").key("coordinates").open('[');
    for (int ring = 0; ring < 10; ++ring) {
      out.open('[');
      // A ring starts within 5 of the base point, as the step of at most 0.05 is multiplied by
      // 100. From there each point moves by at most 0.05 in each direction. The rings are not
      // closed: the last point is not made equal to the first.
      float x = -65.61F + step(random) * 100.0F;
      float y = 43.42F + step(random) * 100.0F;
      for (int i = 0; i < 500; ++i) {
        x += step(random);
        y += step(random);
        char text[64];
        out.open('[');
        // Widening a float to a double uncovers digits that the shorter form would hide: 0.1F
        // prints as 0.100000001490116. The parsers therefore meet long fractions and not short
        // decimals.
        std::snprintf(text, sizeof text, "%.15f", static_cast<double>(x));
        out.raw(text);
        std::snprintf(text, sizeof text, "%.15f", static_cast<double>(y));
        out.raw(text);
        out.close(']');
      }
      out.close(']');
    }
    out.close(']').close('}').close('}');
  }
  out.close(']').close('}');
  return out.take();
}

// Random documents of every node kind and record (the format tests' maker),
// their scenes gathered into one document until its text, written as the
// document store writes it, passes 20 MB.
std::string project_document_text() {
  using namespace florn;
  domain::Document document = domain::Document::untitled();
  std::size_t bytes = 0;
  // The smoke pass gathers about 1 MB.
  for (std::uint32_t seed = 1; bytes < florn::bench::size(20u << 20, 1u << 20); ++seed) {
    // The seeds count up from 1, so each round adds different scenes while the whole text repeats
    // from run to run.
    infrastructure::format::testing::DocumentMaker maker(seed);
    const domain::Document made = maker.document();
    for (const domain::Scene& scene : made.scenes()) document.add_scene(scene);
    // Measuring means writing the whole document, so it is done after every 64th seed; doing it
    // each time would write all earlier scenes again for each new one. Between measurements
    // `bytes` keeps its old value, so the number of documents gathered is a multiple of 64.
    if (seed % 64 == 0) {
      auto value = infrastructure::format::document_to_json_value(document);
      if (!value) std::abort();
      bytes = json::to_text(*value, {.layout = json::Layout::Pretty}).size();
    }
  }
  // Written in the same layout as the measurement above, since a compact text would come out
  // smaller than the size the loop waited for.
  auto value = infrastructure::format::document_to_json_value(document);
  if (!value) std::abort();
  return json::to_text(*value, {.layout = json::Layout::Pretty}) + "\n";
}

// The values are used as indexes into the texts of `shaped_text` and the names of `shape_label`,
// and the first and last bound the benchmark ranges. A new shape has to be added at the same place
// in all of them.
enum Shape { kFeed, kCatalogue, kPolygons, kProjectDocument, kApiAnswer };

// The first call makes all five texts, whichever one is asked for, so even a single filtered row
// waits for them. The benchmarks call it before their loops, which keeps that work out of the
// timing. The index is not checked.
const std::string& shaped_text(std::int64_t shape) {
  static const std::string texts[] = {feed_text(), catalogue_text(), polygons_text(), project_document_text(),
                                      api_answer_text()};
  return texts[shape];
}

// Must be called after the loop, because the byte total is the number of finished iterations times
// the size of the text. The label counts in thousands: 620 000 bytes read as 620 kB.
void shape_label(benchmark::State& state) {
  static const char* kNames[] = {"feed", "catalogue", "polygons", "project_document", "api_answer"};
  const std::string& text = shaped_text(state.range(0));
  state.SetLabel(std::string(kNames[state.range(0)]) + " " + std::to_string(text.size() / 1000) + " kB");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ShapeParseFlorn(benchmark::State& state) {
  const std::string& text = shaped_text(state.range(0));
  for (auto _ : state) {
    // The tree lives inside the loop body, so each iteration pays for freeing it as well as for
    // building it.
    auto value = florn::json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    benchmark::DoNotOptimize(value);
  }
  shape_label(state);
}

void ShapeParseNlohmann(benchmark::State& state) {
  const std::string& text = shaped_text(state.range(0));
  for (auto _ : state) {
    // This parser throws on bad text, so there is no result to test.
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  shape_label(state);
}

void ShapeParseSimdjsonDom(benchmark::State& state) {
  const std::string& text = shaped_text(state.range(0));
  // simdjson reads in blocks that may run past the end of the text, so it needs spare bytes after
  // it. The padded copy is made here, outside the timing.
  simdjson::padded_string padded(text);
  // The parser owns the memory of the tree and uses it again for the next text. An element is
  // therefore valid only until the next `parse`, and no tree is freed inside the loop.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto element = parser.parse(padded);
    if (element.error()) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(element);
  }
  shape_label(state);
}

void ShapeWritePrettyFlorn(benchmark::State& state) {
  // Parsed once before the loop, so only the writing is timed.
  const Value value = *florn::json::parse(shaped_text(state.range(0)));
  for (auto _ : state) {
    std::string text = florn::json::to_text(value, {.layout = florn::json::Layout::Pretty});
    benchmark::DoNotOptimize(text);
  }
  shape_label(state);
}

void ShapeWritePrettyNlohmann(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(shaped_text(state.range(0)));
  for (auto _ : state) {
    // The 2 is the number of spaces for each level and also what switches on line breaks.
    std::string text = value.dump(2);
    benchmark::DoNotOptimize(text);
  }
  shape_label(state);
}

// Florn's parse of `text` (dropping the tree included) and simdjson's
// (its parser reused, as a caller that parses again would) in alternating
// rounds: the median of the rounds' ratios, with the lowest and the highest,
// and with `times` each side's median time.
void alternate_with_simdjson(benchmark::State& state, const std::string& text, bool times) {
  using Clock = std::chrono::steady_clock;
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  std::vector<double> ratios;
  std::vector<double> florn_times;
  std::vector<double> simdjson_times;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      // The inner block ends the life of the tree before `middle` is read, so freeing it counts
      // towards florn's time.
      auto value = florn::json::parse(text);
      if (!value) state.SkipWithError(value.error().message().c_str());
      benchmark::DoNotOptimize(value);
    }
    // One reading serves as the end of florn's part and the start of simdjson's, so no time falls
    // between them.
    const Clock::time_point middle = Clock::now();
    auto element = parser.parse(padded);
    if (element.error()) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(element);
    const Clock::time_point stop = Clock::now();
    const double florn_time = std::chrono::duration<double>(middle - start).count();
    const double simdjson_time = std::chrono::duration<double>(stop - middle).count();
    // Above 1 florn is slower: 3 ms against 2 ms gives 1.5. Taking the ratio within a round
    // cancels much of what slows both sides at that moment.
    ratios.push_back(florn_time / simdjson_time);
    florn_times.push_back(florn_time);
    simdjson_times.push_back(simdjson_time);
  }
  // Sorts the caller's vector in place and takes the element at half the size, which for an even
  // count is the upper of the middle two: of four values, the third. It needs at least one value.
  auto median = [](std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  // The first and last elements are the extremes only because `median(ratios)` has just sorted the
  // vector; this must stay after it.
  state.counters["lowest"] = ratios.front();
  state.counters["highest"] = ratios.back();
  if (times) {
    // Seconds turned into milliseconds. The quotient of these two medians need not equal `ratio`,
    // which is the median of the quotients.
    state.counters["florn_ms"] = 1e3 * median(florn_times);
    state.counters["simdjson_ms"] = 1e3 * median(simdjson_times);
  }
}

// The parse's time over simdjson's on each shape, in rounds that alternate
// the two so that both meet the same state of the machine.
void ShapeParseOverSimdjson(benchmark::State& state) {
  alternate_with_simdjson(state, shaped_text(state.range(0)), false);
  // The loop's time covers both parsers, so the byte rate set here is that of the pair and not of
  // florn alone; the counters hold the comparison.
  shape_label(state);
}

// --- the standard corpora

// The peers' own benchmark files (twitter.json, citm_catalog.json,
// canada.json), read from the folder named by FLORN_JSON_CORPORA or else
// the project's `../shared/corpora/json/`, and the ~20 MB project document.
// A file that is missing is said so once, and its row runs the shape made
// above that stands for it.
enum Corpus { kTwitter, kCitm, kCanada, kCorpusProjectDocument };

struct CorpusText {
  std::string name;
  std::string text;
  // True when the text was made by this bench in place of a file; `corpus_label` then says so in
  // the row.
  bool own_shape = false;
};

const CorpusText& corpus_text(std::int64_t corpus) {
  // Filled once, at the first call, in the order of `Corpus`: the three files and then the project
  // document. The enumerators index this vector, so the two orders must stay the same.
  static const std::vector<CorpusText> texts = [] {
    std::string folder = FLORN_JSON_CORPORA_DIR;
    // A variable that is set but empty counts as not given, and the folder built into the program
    // is kept.
    if (const char* given = std::getenv("FLORN_JSON_CORPORA"); given != nullptr && *given != '\0') folder = given;
    struct File {
      const char* name;
      Shape shape;
      const char* shape_name;
    };
    const File files[] = {{"twitter.json", kFeed, "feed"},
                          {"citm_catalog.json", kCatalogue, "catalogue"},
                          {"canada.json", kPolygons, "polygons"}};
    std::vector<CorpusText> out;
    // A file that cannot be opened and one that is empty are treated alike, since neither gives a
    // text to parse. The entry is added in both cases, as dropping it would shift the ones after
    // it to the wrong index.
    for (const auto& [file, shape, shape_name] : files) {
      const std::string path = folder + "/" + file;
      std::ifstream in(path, std::ios::binary);
      std::ostringstream bytes;
      if (in) bytes << in.rdbuf();
      if (in && !bytes.str().empty()) {
        out.push_back({file, std::move(bytes).str()});
      } else {
        std::fprintf(stderr, "json_bench: %s is missing; its row reads the bench's own %s shape instead\n",
                     path.c_str(), shape_name);
        // The row keeps the file's name, and the flag marks it as standing on a made text.
        out.push_back({file, shaped_text(shape), true});
      }
    }
    // Asking for this shape makes all five, even when each corpus file was found.
    out.push_back({"project_document", shaped_text(kProjectDocument)});
    return out;
  }();
  return texts[static_cast<std::size_t>(corpus)];
}

void corpus_label(benchmark::State& state) {
  const CorpusText& corpus = corpus_text(state.range(0));
  // The peer's time depends on the kernel it picked for this processor
  // (its AVX-512 one finds the structure of a text in half the time of its
  // AVX2 one, or less), so the label names it; SIMDJSON_FORCE_IMPLEMENTATION
  // picks another, as on a machine without AVX-512.
  state.SetLabel(corpus.name + (corpus.own_shape ? " (missing: own shape)" : "") + " " +
                 std::to_string(corpus.text.size() / 1000) + " kB, simdjson " +
                 simdjson::get_active_implementation()->name());
  // Here too the rate is over the time of both parsers, while the two median counters give each
  // side's own.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
}

// As ShapeParseOverSimdjson, on a corpus file, with each side's median time.
void CorpusParseOverSimdjson(benchmark::State& state) {
  alternate_with_simdjson(state, corpus_text(state.range(0)).text, true);
  corpus_label(state);
}

// `DenseRange` includes both ends, so there is one row for each enumerator.
BENCHMARK(CorpusParseOverSimdjson)->DenseRange(kTwitter, kCorpusProjectDocument)->Unit(benchmark::kMillisecond);

BENCHMARK(ShapeParseFlorn)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeParseNlohmann)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeParseSimdjsonDom)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeParseOverSimdjson)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeWritePrettyFlorn)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeWritePrettyNlohmann)->DenseRange(kFeed, kApiAnswer)->Unit(benchmark::kMillisecond);

// --- the ~50 MB document-shaped text

class DocumentMaker {
 public:
  explicit DocumentMaker(std::uint32_t seed) : engine_(seed) {}

  // Adds whole scenes until the estimate in `made` reaches the target. `group(7)` makes 3280
  // groups and, under its 2187 lowest ones, 8748 leaves, counted as 8748 × 900 + 3280 × 200 = 8
  // 529 200. A target of 26 << 20, or 27 262 976, is passed by the fourth scene. Any target above
  // zero gives at least one whole scene.
  Value document(std::size_t target_bytes) {
    Value::Array scenes;
    std::size_t made = 0;
    int scene = 0;
    while (made < target_bytes) {
      // `made` is passed by reference and raised throughout the recursion; without that the loop
      // would not end.
      Value node = group(7, made);
      scenes.push_back(Value::object({{"id", id()}, {"name", Value::string("Scene " + std::to_string(scene++))},
                                      {"kind", Value::string("twoD")}, {"root", std::move(node)}}));
    }
    return Value::object({{"schemaVersion", Value::unsigned_integer(8)}, {"name", Value::string("Bench")},
                          {"pixelGrid", Value::boolean(true)}, {"scenes", Value::array(std::move(scenes))}});
  }

 private:
  float number() { return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(engine_); }

  Value floats(int count) {
    Value::Array out;
    for (int i = 0; i < count; ++i) out.push_back(Value::from_f32(number()));
    return Value::array(std::move(out));
  }

  // Starts from 36 hyphens and overwrites all but those at 8, 13, 18 and 23, which leaves groups
  // of 8, 4, 4, 4 and 12 hex digits. The digits are plain random ones, with no version or variant
  // set.
  Value id() {
    static const char kHex[] = "0123456789abcdef";
    std::string text(36, '-');
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) text[i] = kHex[engine_() % 16];
    }
    return Value::string(std::move(text));
  }

  // A path node with six cubic segments of three points each, so 36 of its floats lie in the
  // segments alone. The name holds quotes and a line feed, which a writer must escape and a parser
  // must undo.
  Value leaf(std::size_t& made) {
    Value::Array segments;
    for (int i = 0; i < 6; ++i) {
      segments.push_back(Value::object({{"type", Value::string("cubic")},
                                        {"control1", floats(2)},
                                        {"control2", floats(2)},
                                        {"to", floats(2)}}));
    }
    // The colour parts come from `number`, so they range over -2000 to 2000 like the coordinates.
    // They are there as floats to read and write, not as colours to show.
    Value paint = Value::object({{"type", Value::string("solid")},
                                 {"enabled", Value::boolean(true)},
                                 {"color", Value::object({{"r", Value::from_f32(number())},
                                                          {"g", Value::from_f32(number())},
                                                          {"b", Value::from_f32(number())},
                                                          {"a", Value::from_f32(1.0f)}})}});
    // A fixed estimate for one leaf, as measuring would mean writing the value out. `document`
    // stops by the sum of these, so the written text has its own size.
    made += 900;
    return Value::object({{"id", id()},
                          {"name", Value::string("Path \"with\" escapes\n")},
                          {"transform", Value::object({{"translation", floats(3)}, {"rotation", floats(4)},
                                                       {"scale", floats(3)}})},
                          {"visible", Value::boolean(true)},
                          {"opacity", Value::from_f32(0.75f)},
                          {"fills", Value::array({std::move(paint)})},
                          {"data", Value::object({{"type", Value::string("path")},
                                                  {"subpaths", Value::array({Value::object({
                                                                   {"start", floats(2)},
                                                                   {"closed", Value::boolean(false)},
                                                                   {"segments", Value::array(std::move(segments))}})})}})}});
  }

  // A group above depth 0 holds three groups one level lower; at depth 0 it holds four leaves.
  // `group(1)` thus has three groups of four, 12 leaves in all.
  Value group(int depth, std::size_t& made) {
    Value::Array children;
    const int count = depth > 0 ? 3 : 4;
    for (int i = 0; i < count; ++i) children.push_back(depth > 0 ? group(depth - 1, made) : leaf(made));
    made += 200;
    return Value::object({{"id", id()},
                          {"name", Value::string("Group")},
                          {"transform", Value::object({{"translation", floats(3)}, {"rotation", floats(4)},
                                                       {"scale", floats(3)}})},
                          {"visible", Value::boolean(true)},
                          {"children", Value::array(std::move(children))},
                          {"data", Value::object({{"type", Value::string("group")}})}});
  }

  // One engine serves all the methods, so an added or removed draw changes everything made after
  // it.
  std::mt19937 engine_;
};

// Made once and shared by the parsing, reading and writing benchmarks below, so they all work on
// the same bytes. The target is in the maker's estimated bytes, not in bytes of the finished text.
const std::string& document_text() {
  static const std::string text = [] {
    DocumentMaker maker(7);
    // About 1 MB in the smoke pass.
    return florn::json::to_text(maker.document(florn::bench::size(26u << 20, 1u << 20)),
                                {.layout = florn::json::Layout::Compact});
  }();
  return text;
}

void ParseFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto value = florn::json::parse(text);
    // This guards the typed readers' input too: they read the very same text.
    if (!value) state.SkipWithError(value.error().message().c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseFlorn)->Unit(benchmark::kMillisecond);

// --- typed reading of the same document through declared records

namespace typed {

namespace json = florn::json;
using Point = std::array<float, 2>;

// The fixed lengths 3, 4 and 3 match the arrays `DocumentMaker` writes for a node's transform.
struct Transform {
  std::array<float, 3> translation{};
  std::array<float, 4> rotation{};
  std::array<float, 3> scale{};
};
struct Cubic {
  Point control1{};
  Point control2{};
  Point to{};
};
struct Subpath {
  Point start{};
  bool closed = false;
  std::vector<Cubic> segments;
};
struct PathData {
  std::vector<Subpath> subpaths;
};
// Groups carry no data beyond their tag, but the variant still needs a type to stand for them.
struct GroupData {};
using NodeData = std::variant<GroupData, PathData>;
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
struct Solid {
  bool enabled = true;
  Rgba color;
};
// `children` is a vector of the type being declared, which `std::vector` allows while the type is
// still incomplete; an array or an optional of `Node` here would not compile.
struct Node {
  florn::base::Uuid id;
  std::string name;
  Transform transform;
  bool visible = true;
  float opacity = 1.0f;
  std::vector<Solid> fills;
  std::vector<Node> children;
  NodeData data;
};
// The made text holds only `twoD`, but the reader knows both names.
enum class SceneKind { TwoD, ThreeD };
struct Scene {
  florn::base::Uuid id;
  std::string name;
  SceneKind kind = SceneKind::TwoD;
  Node root;
};
struct Document {
  std::uint32_t schema_version = 0;
  std::string name;
  bool pixel_grid = false;
  std::vector<Scene> scenes;
};

// The records are built from the inside out, since each takes the readers of its nested parts as
// arguments: subpaths need segments, node data needs subpaths and the node needs them all. Being
// static, they are set up once and shared by all reads. The member names must match those
// `DocumentMaker` writes.
const json::Record<Node>& node_reader() {
  static const json::Record<Transform> transform{"Transform3",
                                                 {json::required("translation", &Transform::translation),
                                                  json::required("rotation", &Transform::rotation),
                                                  json::required("scale", &Transform::scale)}};
  static const json::Record<Rgba> rgba{"Rgba", {json::required("r", &Rgba::r), json::required("g", &Rgba::g),
                                                json::required("b", &Rgba::b), json::defaulted("a", &Rgba::a)}};
  static const json::Union<Solid> paint{
      "Paint",
      {json::variant<Solid>("solid", json::Record<Solid>{"Paint::Solid",
                                                         {json::defaulted("enabled", &Solid::enabled),
                                                          json::required("color", &Solid::color, rgba)},
                                                         {.variant = true}})}};
  // A union with a single kind still goes by the `type` member of each segment, so the reader
  // meets the same tags as one with several kinds would.
  static const json::Union<Cubic> segment{
      "Segment",
      {json::variant<Cubic>("cubic", json::Record<Cubic>{"Segment::Cubic",
                                                         {json::required("control1", &Cubic::control1),
                                                          json::required("control2", &Cubic::control2),
                                                          json::required("to", &Cubic::to)},
                                                         {.variant = true}})}};
  static const json::Record<Subpath> subpath{"Subpath",
                                             {json::required("start", &Subpath::start),
                                              json::defaulted("closed", &Subpath::closed),
                                              json::required("segments", &Subpath::segments, json::list(segment))}};
  // The tags `group` and `path` choose which alternative of `NodeData` is made. A group has no
  // further members, so its variant is a ready-made value, while a path reads its subpaths through
  // a record.
  static const json::Union<NodeData> data{
      "KnownNodeData",
      {json::unit_variant<NodeData>("group", NodeData(GroupData{})),
       json::variant<NodeData>("path", json::Record<PathData>{"KnownNodeData::Path",
                                                              {json::required("subpaths", &PathData::subpaths,
                                                                              json::list(subpath))},
                                                              {.variant = true}})}};
  // The reader of the children fetches `node_reader()` inside a lambda, so the call happens when a
  // document is read. Called directly here, it would enter this static's initialisation again
  // before it had finished.
  static const json::Record<Node> node{
      "Node",
      {json::required("id", &Node::id), json::required("name", &Node::name),
       json::required("transform", &Node::transform, transform), json::required("visible", &Node::visible),
       json::defaulted("opacity", &Node::opacity), json::defaulted("fills", &Node::fills, json::list(paint)),
       json::defaulted("children", &Node::children,
                       json::list([](json::Source& in) { return node_reader()(in); })),
       json::required("data", &Node::data, data)}};
  return node;
}

// Calling `node_reader()` while the scene record is set up makes sure the node's readers exist
// first. The member names follow the text, such as `schemaVersion`, and the fields behind them
// have their own spelling.
const json::Record<Document>& document_reader() {
  static const json::Names<SceneKind> kinds{{"twoD", SceneKind::TwoD}, {"threeD", SceneKind::ThreeD}};
  static const json::Record<Scene> scene{"Scene",
                                         {json::required("id", &Scene::id), json::required("name", &Scene::name),
                                          json::required("kind", &Scene::kind, kinds),
                                          json::required("root", &Scene::root, node_reader())}};
  static const json::Record<Document> document{
      "Document",
      {json::required("schemaVersion", &Document::schema_version), json::required("name", &Document::name),
       json::defaulted("pixelGrid", &Document::pixel_grid),
       json::required("scenes", &Document::scenes, json::list(scene))}};
  return document;
}

}  // namespace typed

// Parsing into a value tree, then reading the records from the tree (the
// document path).
void ParseAndDecodeFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    auto value = florn::json::parse(text);
    if (!value) state.SkipWithError(value.error().message().c_str());
    // The tree and the records both live until the end of the iteration, so the time includes
    // building and freeing the two of them.
    auto document = florn::json::decode(*value, typed::document_reader());
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndDecodeFlorn)->Unit(benchmark::kMillisecond);

// Reading the records straight from the text.
void DecodeTextFlorn(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    // Uses the same reader as `ParseAndDecodeFlorn` on the same text, but makes no value tree
    // between; the gap between the two rows is what going through the tree costs.
    auto document = florn::json::decode_text(text, typed::document_reader());
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeTextFlorn)->Unit(benchmark::kMillisecond);

void ParseNlohmann(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) {
    // The tree is freed at the end of each iteration, as in `ParseFlorn`, so both rows include
    // that cost.
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseNlohmann)->Unit(benchmark::kMillisecond);

void ParseSimdjsonDom(benchmark::State& state) {
  const std::string& text = document_text();
  simdjson::padded_string padded(text);
  // Kept across iterations, so after the first parse its buffers already have the size this text
  // needs.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto element = parser.parse(padded);
    if (element.error()) state.SkipWithError("simdjson refused the text");
    benchmark::DoNotOptimize(element);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseSimdjsonDom)->Unit(benchmark::kMillisecond);

void WritePrettyFlorn(benchmark::State& state) {
  const Value value = *florn::json::parse(document_text());
  // The rate is based on the text written, not on the one parsed: the source is compact and the
  // output is indented, so the output is longer. Each round writes the same value, so the last
  // size holds for all of them.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = florn::json::to_text(value, {.layout = florn::json::Layout::Pretty});
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WritePrettyFlorn)->Unit(benchmark::kMillisecond);

void WritePrettyNlohmann(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(document_text());
  // Taken from this library's own output, which may format numbers differently and so differ in
  // length from florn's. Compare the times as well as the byte rates.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = value.dump(2);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(WritePrettyNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
