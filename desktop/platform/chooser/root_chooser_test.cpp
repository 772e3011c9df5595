// The approved-root chooser on a real folder tree with links, a name that
// is not UTF-8 and a sibling root whose name extends another's.

#include "platform/chooser/root_chooser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/chooser/chooser_completions.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

namespace fs = std::filesystem;
using Kind = ChooserEntry::Kind;

// <tmp>/roots/a: sub/deep.png, x.png, notes.txt, .hidden.png, "\xff.png",
// link-out -> <tmp>/outside, link-file -> x.png; <tmp>/roots/a-b/x.png;
// <tmp>/outside/secret.png.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the unique name over the six X's in place, so the pattern has to be a
    // writable array and not a string literal.
    char pattern[] = "/tmp/florn-chooser-XXXXXX";
    top_ = ::mkdtemp(pattern);
    a_ = top_ + "/roots/a";
    ab_ = top_ + "/roots/a-b";
    // Creates the missing parent folders too, `roots` among them. The folders come before the
    // files because `std::ofstream` creates no folder.
    fs::create_directories(a_ + "/sub");
    fs::create_directories(ab_);
    fs::create_directories(top_ + "/outside");
    for (const std::string& file : {a_ + "/sub/deep.png", a_ + "/x.png", a_ + "/notes.txt", a_ + "/.hidden.png",
                                    a_ + "/\xff.png", ab_ + "/x.png", top_ + "/outside/secret.png"}) {
      // The temporary stream closes at the end of this statement, so each file is on disk before a
      // chooser lists the tree.
      std::ofstream(file) << "x";
    }
    fs::create_directory_symlink(top_ + "/outside", a_ + "/link-out");
    // The target is relative and is resolved from the link's own folder, so it leads to `x.png` in
    // the same root. `link-out` has an absolute target outside both roots.
    fs::create_symlink("x.png", a_ + "/link-file");
  }
  // `remove_all` deletes links themselves and does not follow them; `outside` goes because it lies
  // below `top_`.
  void TearDown() override { fs::remove_all(top_); }

  // The completion captures the fixture, so the chooser must not outlive it. A chooser still open
  // when a test body ends appends one more empty answer, after that test's checks have run.
  RootChooser open_images() {
    ChooserOptions options;
    options.types = {"png", "JPG"};
    auto chooser = RootChooser::open({a_, ab_}, options, [this](std::optional<std::string> path) {
      answers_.push_back(std::move(path));
    });
    // An ASSERT macro returns without a value, which a function returning a chooser does not
    // allow, so this is an EXPECT.
    EXPECT_TRUE(chooser.has_value());
    return std::move(*chooser);
  }

  // Finds an entry by its displayed name among those shown now. The index holds only until the
  // listing changes through typing, going up or entering a folder.
  static std::size_t index_of(const RootChooser& chooser, std::string_view name) {
    for (std::size_t i = 0; i < chooser.entries().size(); ++i) {
      if (chooser.entries()[i].name == name) return i;
    }
    ADD_FAILURE() << "no entry " << name;
    return SIZE_MAX;
  }

  std::string top_, a_, ab_;
  // One element per completion call, in call order, so the tests can check both what was answered
  // and how often.
  std::vector<std::optional<std::string>> answers_;
};

TEST(PathInsideRoots, ComparesWholeComponents) {
  // The second root ends in a slash and must still contain `/data/deep/x.png`. As plain text
  // `/roots/a-b/x.png` starts with `/roots/a`, but its component `a-b` is not `a`, so it is
  // outside.
  const std::vector<std::string> roots = {"/roots/a", "/data/"};
  const struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"/roots/a", true},          {"/roots/a/", true},        {"/roots/a/x.png", true},
      {"/roots/a-b/x.png", false}, {"/roots/ab", false},       {"/roots", false},
      {"/data/deep/x.png", true},  {"/roots/a/../a-b", false}, {"/roots/a/./x.png", false},
      {"roots/a/x.png", false},    {"", false},                {"//roots//a//x.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(path_inside_roots(c.path, roots), c.inside);
  }
  EXPECT_FALSE(path_inside_roots("/roots/a", {}));
}

TEST_F(Tree, ListsTheFirstRootFoldersFirstWithLinksAndOddNamesDisabled) {
  RootChooser chooser = open_images();
  EXPECT_EQ(chooser.location(), a_);
  const std::vector<ChooserEntry> want = {
      {"sub", Kind::Folder, true},          {"link-file", Kind::Link, false}, {"link-out", Kind::Link, false},
      {"x.png", Kind::File, true},          {"\xEF\xBF\xBD.png", Kind::File, false},
  };
  // Compares order as well as content. `notes.txt` fails the type filter, and `.hidden.png` is
  // absent although its extension fits. The byte FF is shown as the replacement character, EF BF
  // BD in UTF-8.
  EXPECT_EQ(chooser.entries(), want);
  // Disabled entries do nothing, and nothing is answered.
  chooser.activate(index_of(chooser, "link-out"));
  chooser.activate(index_of(chooser, "\xEF\xBF\xBD.png"));
  chooser.activate(99);
  EXPECT_EQ(chooser.location(), a_);
  EXPECT_TRUE(answers_.empty());
}

TEST_F(Tree, RootsAreOnTopAndNothingIsAboveThem) {
  RootChooser chooser = open_images();
  chooser.activate(index_of(chooser, "sub"));
  EXPECT_EQ(chooser.location(), a_ + "/sub");
  chooser.up();
  // The first `up` goes from `sub` to the root's top, the second from there to the root list.
  chooser.up();
  ASSERT_TRUE(chooser.at_root_list());
  const std::vector<ChooserEntry> roots = {{a_, Kind::Root, true}, {ab_, Kind::Root, true}};
  EXPECT_EQ(chooser.entries(), roots);
  chooser.up();
  EXPECT_TRUE(chooser.at_root_list());
  chooser.activate(1);
  chooser.activate(index_of(chooser, "x.png"));
  EXPECT_TRUE(chooser.finished());
  ASSERT_EQ(answers_.size(), 1U);
  EXPECT_EQ(answers_[0], ab_ + "/x.png");
  // The chosen path begins with the text of `a_`, yet lies in the sibling root.
  EXPECT_FALSE(path_inside_roots(*answers_[0], {a_}));
}

TEST_F(Tree, AFolderSwappedForALinkIsNotFollowed) {
  RootChooser chooser = open_images();
  // The index is taken before the swap: the chooser still lists `sub` as an enabled folder, so
  // `activate` does try to enter it and meets the link.
  const std::size_t sub = index_of(chooser, "sub");
  fs::remove_all(a_ + "/sub");
  fs::create_directory_symlink(top_ + "/outside", a_ + "/sub");
  chooser.activate(sub);
  EXPECT_TRUE(chooser.problem().has_value());
  EXPECT_TRUE(chooser.entries().empty());
  // Back up, the swapped folder shows as the link it now is.
  chooser.up();
  EXPECT_EQ(chooser.entries()[index_of(chooser, "sub")].kind, Kind::Link);
}

TEST_F(Tree, AFileSwappedForALinkIsNotChosen) {
  RootChooser chooser = open_images();
  const std::size_t x = index_of(chooser, "x.png");
  fs::remove(a_ + "/x.png");
  fs::create_symlink(top_ + "/outside/secret.png", a_ + "/x.png");
  chooser.activate(x);
  EXPECT_FALSE(chooser.finished());
  EXPECT_TRUE(answers_.empty());
  // Nothing but `activate` was called since the swap, so the refused choice itself must have read
  // the folder again.
  EXPECT_EQ(chooser.entries()[index_of(chooser, "x.png")].kind, Kind::Link);
}

TEST_F(Tree, DocumentFoldersAreChosenAsFilesOnlyWhenTheChooserTakesPackages) {
  fs::create_directories(a_ + "/Deck.florn/scenes");
  fs::create_directory_symlink(a_ + "/Deck.florn", a_ + "/Linked.florn");
  for (const bool packages : {false, true}) {
    SCOPED_TRACE(packages);
    // The chooser of the first pass is dropped unanswered at the end of the loop body and adds an
    // empty answer, which must not count in the second pass.
    answers_.clear();
    ChooserOptions options;
    options.types = {"florn"};
    options.packages = packages;
    auto chooser = RootChooser::open({a_}, options, [this](std::optional<std::string> path) {
      answers_.push_back(std::move(path));
    });
    ASSERT_TRUE(chooser.has_value());
    const std::size_t deck = index_of(*chooser, "Deck.florn");
    EXPECT_EQ(chooser->entries()[deck].kind, packages ? Kind::File : Kind::Folder);
    EXPECT_EQ(chooser->entries()[index_of(*chooser, "Linked.florn")].kind, Kind::Link);
    chooser->activate(deck);
    if (packages) {
      EXPECT_EQ(answers_, (std::vector<std::optional<std::string>>{a_ + "/Deck.florn"}));
    } else {
      EXPECT_EQ(chooser->location(), a_ + "/Deck.florn") << "browsed as a folder";
      EXPECT_TRUE(answers_.empty());
    }
  }
}

TEST_F(Tree, TypingFiltersAndBackspaceGoesUpOnceTheFilterIsEmpty) {
  RootChooser chooser = open_images();
  // Only `x.png` holds "x." once case is folded. Two backspaces take the filter from "X." through
  // "X" to empty, and the third leaves the root.
  chooser.type("X.");
  ASSERT_EQ(chooser.entries().size(), 1U);
  EXPECT_EQ(chooser.entries()[0].name, "x.png");
  chooser.backspace();
  chooser.backspace();
  EXPECT_EQ(chooser.filter(), "");
  EXPECT_EQ(chooser.entries().size(), 5U);
  chooser.backspace();
  EXPECT_TRUE(chooser.at_root_list());
}

TEST_F(Tree, EveryOpeningAnswersExactlyOnce) {
  {
    RootChooser chooser = open_images();
    // The first cancel answers; the second cancel and the activation find the chooser finished and
    // add nothing.
    chooser.cancel();
    chooser.cancel();
    chooser.activate(0);
  }
  {
    RootChooser dropped = open_images();
    // Only `moved` answers when the block ends, since the moved-from chooser has no completion
    // left.
    RootChooser moved = std::move(dropped);
  }
  {
    RootChooser first = open_images();
    RootChooser second = open_images();
    second.activate(index_of(second, "x.png"));
    first = std::move(second);  // the first opening is cancelled here
  }
  // Four openings, four answers: the cancel, the drop of `moved`, the choice made in `second`,
  // then the opening that `first` held when it was assigned over.
  const std::vector<std::optional<std::string>> want = {std::nullopt, std::nullopt, a_ + "/x.png", std::nullopt};
  EXPECT_EQ(answers_, want);
}

TEST_F(Tree, TheFolderGrantStartsAtHomeAndListsFoldersOnly) {
  std::optional<std::string> chosen;
  auto grant = RootChooser::folder_grant(top_ + "/roots", [&](std::optional<std::string> path) { chosen = path; });
  ASSERT_TRUE(grant.has_value());
  EXPECT_EQ(grant->location(), top_ + "/roots");
  const std::vector<ChooserEntry> want = {{"a", Kind::Folder, true}, {"a-b", Kind::Folder, true}};
  EXPECT_EQ(grant->entries(), want);
  grant->up();
  const std::vector<ChooserEntry> roots = {{top_ + "/roots", Kind::Root, true}, {"/", Kind::Root, true}};
  EXPECT_EQ(grant->entries(), roots);
  // At the root list no folder is shown, so there is none to choose.
  EXPECT_FALSE(grant->can_choose_folder());
  grant->activate(0);
  grant->activate(1);
  // `a-b` holds `x.png`, but a folder chooser lists no files.
  EXPECT_TRUE(grant->entries().empty());
  ASSERT_TRUE(grant->can_choose_folder());
  grant->choose_folder();
  EXPECT_EQ(chosen, ab_);
}

TEST(RootChooser, NoRootsNoChooser) {
  bool called = false;
  auto none = RootChooser::open({}, {}, [&](std::optional<std::string>) { called = true; });
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(), "the approved-root image picker is unavailable");
  EXPECT_FALSE(RootChooser::folder_grant("", [](std::optional<std::string>) {}).has_value());
  // A failed opening reports through its error alone and never calls the completion.
  EXPECT_FALSE(called);
}

TEST_F(Tree, TheSheetTakesKeysAndClicks) {
  ChooserSheet sheet(open_images(), false);
  ui::testing::FixedAdvanceMeasure measure;
  sheet.surface().layout(measure);
  // Rows are buttons; the disabled ones are no controls.
  const auto* row = sheet.surface().roles.get(ui::role_id("chooser/row0"));
  ASSERT_NE(row, nullptr);
  sheet.key(ui::KeyEvent::typed("x."));
  EXPECT_EQ(sheet.chooser().filter(), "x.");
  sheet.key(ui::KeyEvent::named(ui::KeyName::Backspace));
  sheet.key(ui::KeyEvent::named(ui::KeyName::Backspace));
  // The first two backspaces empty the filter "x.", the third goes up to the root list.
  sheet.key(ui::KeyEvent::named(ui::KeyName::Backspace));
  EXPECT_TRUE(sheet.chooser().at_root_list());
  // A click on the second root, then on its one file.
  for (int click = 0; click < 2; ++click) {
    // Each click changes the rows, so the surface is laid out again before the next row's box is
    // read.
    sheet.surface().layout(measure);
    const auto box = sheet.surface().bounds_of(ui::role_id(click == 0 ? "chooser/row1" : "chooser/row0"));
    ASSERT_TRUE(box.has_value());
    const float x = box->x + box->width / 2, y = box->y + box->height / 2;
    sheet.pointer(ui::PointerEvent::press(x, y));
    sheet.pointer(ui::PointerEvent::release(x, y));
  }
  EXPECT_TRUE(sheet.finished());
  ASSERT_EQ(answers_.size(), 1U);
  EXPECT_EQ(answers_[0], ab_ + "/x.png");
  // The sheet has already answered, so Escape must not add a second answer.
  sheet.key(ui::KeyEvent::named(ui::KeyName::Escape));
  EXPECT_EQ(answers_.size(), 1U);
}

TEST_F(Tree, EscapeCancelsTheSheet) {
  ChooserSheet sheet(open_images(), true);
  sheet.key(ui::KeyEvent::named(ui::KeyName::Escape));
  EXPECT_TRUE(sheet.finished());
  // The sheet is still alive here, so the empty answer comes from the key and not from its
  // destruction.
  EXPECT_EQ(answers_, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(ChooserCompletions, OpenProjectQueuesEveryAnswerAndTheDocumentPickerOnlyChoices) {
  auto queue = std::make_shared<PickQueue<int>>();
  int redraws = 0;
  queue_every_answer<int>(queue, 7, [&] { ++redraws; })(std::nullopt);
  queue_every_answer<int>(queue, 8, [&] { ++redraws; })("/r/\xC3\xA9.florn");
  queue_chosen<int>(queue, 9, [&] { ++redraws; })(std::nullopt);
  queue_chosen<int>(queue, 10, [&] { ++redraws; })("/r/b.florn");
  // Contexts 7, 8 and 10 each queue an answer and ask for a redraw. Context 9 was cancelled
  // through `queue_chosen`, which does neither.
  EXPECT_EQ(redraws, 3);
  const auto taken = queue->take();
  ASSERT_EQ(taken.size(), 3U);
  EXPECT_EQ(taken[0].context, 7);
  EXPECT_EQ(taken[0].path, std::nullopt);
  EXPECT_EQ(taken[1].path, "/r/\xC3\xA9.florn");
  EXPECT_EQ(taken[2].context, 10);
  // `take` empties the queue, so no answer is handled twice.
  EXPECT_TRUE(queue->take().empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::platform
