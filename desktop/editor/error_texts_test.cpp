// The editor's refusal and start-up texts, family by family and variant by
// variant, including the wrappers that show the wrapped text alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/geometry/region_error.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/image_source_name.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/context/window_error.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/core/gpu/gpu_error.hpp"
#include "renderer/core/readback/clean_export.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"
#include "renderer/interaction/scroll/scroll_gestures.hpp"
#include "renderer/passes/import/import_error.hpp"

namespace FLORN_UNIT {
namespace {

namespace domain = florn::domain;
using florn::base::Uuid;
using florn::renderer::CleanExportError;
using florn::renderer::GpuError;
using florn::renderer::image_assets::ImageImportError;
using florn::renderer::import::ImportError;
using florn::renderer::prototype::PrototypeError;
using florn::renderer::scroll::ScrollTargetError;
using florn::renderer::window::ControlError;
using florn::renderer::window::MutationError;
using florn::renderer::window::WindowError;

// Each test builds error values directly, takes their text through message() or fmt, and hands
// rows of actual and expected text to expect_texts, which compares them character for character.
// Small helpers turn three fixed UUID strings and a fill byte into typed ids, so the expected
// sentences can be assembled from the same constants. No renderer, window or document is started,
// and the tests share nothing but these constants and helpers. Changing the wording, punctuation
// or a quoted limit of a covered error therefore means changing its row here too.
constexpr const char* kScene = "0190a2b4-0000-7000-8000-0000000000a1";
// The three ids differ only in their last byte (a1, b2, c3), so a message that swaps scene, node
// and other node cannot match its row.
constexpr const char* kNode = "0190a2b4-0000-7000-8000-0000000000b2";
constexpr const char* kOther = "0190a2b4-0000-7000-8000-0000000000c3";

// The text must be a valid UUID, since value() is taken without checking the parse first.
Uuid uuid(const char* text) { return Uuid::parse(text).value(); }
domain::SceneId scene() { return domain::SceneId::from_uuid(uuid(kScene)); }
// Without an argument this is the kNode id; rows that need a second, distinct node pass kOther.
domain::NodeId node(const char* text = kNode) { return domain::NodeId::from_uuid(uuid(text)); }
// Fills the whole id with one byte, so different fills give different assets and the printed form
// is predictable: 0xab prints as "ab" repeated.
domain::AssetId asset(std::uint8_t fill) {
  domain::AssetId::Bytes bytes{};
  bytes.fill(fill);
  return domain::AssetId::from_bytes(bytes);
}

// Rows are brace-initialised by position: the text the error produced comes first, the expected
// text second.
struct Case {
  std::string message;
  std::string text;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row of a table
// instead of stopping at the first.
void expect_texts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // All rows fail on the same source line, so the trace adds the expected text to tell which row
    // it was.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.message, c.text);
  }
}

TEST(ErrorTexts, GpuControlAndWindowFamiliesWrapWithoutPrefix) {
  using florn::gpu::SurfaceErrorCases;
  // The NoSurface sentence appears twice, once from GpuError and once through WindowError, and
  // must be identical in both. The AcquireFrame row shows a nested case being spelled out after
  // the colon, as "timeout". The MutationError row goes through fmt instead of message(), so it
  // also covers formatting the error directly.
  expect_texts({
      {GpuError(GpuError::CreateSurface{"e"}).message(), "could not create a surface for the window: e"},
      {GpuError(GpuError::NoAdapter{"e"}).message(), "no GPU adapter supports this surface: e"},
      {GpuError(GpuError::RequestDevice{"e"}).message(), "could not acquire a GPU device: e"},
      {GpuError(GpuError::AcquireFrame{SurfaceErrorCases::Timeout{}}).message(),
       "could not acquire a frame to draw into: timeout"},
      {GpuError(GpuError::NoSurface{}).message(), "this renderer has no window surface to present to"},
      {WindowError(WindowError::Gpu{GpuError::NoSurface{}}).message(),
       "this renderer has no window surface to present to"},
      {WindowError(WindowError::Control{ControlError::BadToken{}}).message(),
       "control token must be 64 lowercase hexadecimal characters"},
      {fmt::format("{}", MutationError(MutationError::Document{domain::DocumentError::InvalidTheme{}})),
       "invalid theme: check version, names, unique style names, kinds, values and limits"},
  });
}

TEST(ErrorTexts, CleanExportJoinsWidthAndHeightWithX) {
  // One bad side is enough in the size rows: 0 by 600 prints as 0x600, and 9000 by 10 names the
  // whole size although only 9000 passes the 8192 edge. ReadbackTooLarge is given the need and
  // then the limit, 300000000 against 268435456. AttachmentsTooLarge is given only the need, so
  // the 536870912 in its sentence comes from the error's own text.
  expect_texts({
      {CleanExportError(CleanExportError::EmptySize{0, 600}).message(),
       "clean export dimensions must both be non-zero, got 0x600"},
      {CleanExportError(CleanExportError::EdgeTooLong{9000, 10, 8192}).message(),
       "clean export 9000x10 exceeds this adapter's 8192-pixel texture edge"},
      {CleanExportError(CleanExportError::ReadbackTooLarge{300000000, 268435456}).message(),
       "clean export readback needs 300000000 bytes, exceeding this adapter's 268435456-byte buffer limit"},
      {CleanExportError(CleanExportError::AttachmentsTooLarge{600000000}).message(),
       "clean export attachments need 600000000 bytes, exceeding the 536870912-byte transient allocation limit"},
      {CleanExportError(CleanExportError::Prototype{PrototypeError::NotRunning{}}).message(),
       "prototype is not running"},
  });
}

TEST(ErrorTexts, ImportFamiliesNameTheAssetBetweenGraveAccents) {
  // These strings come from the id's own formatter, so the rows below check where an id stands in
  // a sentence, not how it is spelled.
  const std::string a = fmt::format("{}", asset(0xab));
  const std::string b = fmt::format("{}", asset(0x01));
  std::string hex;
  // Thirty-two rounds of "ab" give 64 hex digits, two for each byte of the id.
  for (int i = 0; i < 32; ++i) hex += "ab";
  // Pins the id's spelling independently of the formatter, prefix included. ASSERT stops the test
  // here, because rows built from a wrongly printed id would prove little.
  ASSERT_EQ(a, "b3-" + hex);
  // IdentityMismatch takes the id that named the stored bytes first and the returned id second,
  // but its sentence prints them the other way round, hence b before a. The image source name row
  // expects the quote inside a"b to be escaped with a backslash.
  expect_texts({
      {ImportError(ImportError::NotGltf{asset(0xab), "bad magic"}).message(),
       fmt::format("the imported mesh `{}` is not a glTF file this can read: bad magic", a)},
      {ImportError(ImportError::NoSource{asset(0xab)}).message(),
       fmt::format("no asset source is open, so the imported mesh `{}` cannot be resolved", a)},
      {ImageImportError(ImageImportError::IdentityMismatch{asset(0xab), asset(0x01)}).message(),
       fmt::format("workspace returned `{}` after storing bytes named by `{}`", b, a)},
      {ImageImportError(ImageImportError::WorkerPanicked{}).message(), "the raster import worker panicked"},
      {domain::InvalidImageSourceName{"a\"b"}.message(),
       R"(image source name "a\"b" must be one nonempty portable final filename)"},
  });
}

TEST(ErrorTexts, PrototypeRefusalsNameTheirIds) {
  // Expected ids are the raw constants rather than formatted ids, so these rows also check that
  // scene and node ids print as plain lowercase UUIDs.
  const std::string s = kScene, n = kNode, o = kOther;
  // Constructors take the scene before the node while the sentences mostly name the node first, so
  // the argument order differs between the two halves of a row. ExportHidden repeats the hidden
  // node, once as the cause and once in the advice. ExportBlank without a node says "this scene"
  // where it would otherwise name the node. In the last row the doubled braces are fmt escapes and
  // print as single ones.
  expect_texts({
      {PrototypeError(PrototypeError::SessionMismatch{uuid(kNode), uuid(kOther)}).message(),
       fmt::format("prototype session mismatch: expected {}, found {}", n, o)},
      {PrototypeError(PrototypeError::StaleRevision{4, 5}).message(), "stale prototype revision: expected 4, found 5"},
      {PrototypeError(PrototypeError::BackStackFull{}).message(), "prototype back stack reached its 1024-screen limit"},
      {PrototypeError(PrototypeError::OverlayStackFull{}).message(),
       "prototype overlay stack reached its 16-overlay limit"},
      {PrototypeError(PrototypeError::Scene3d{scene()}).message(),
       fmt::format("prototype scene {} is 3D; only 2D screens can run", s)},
      {PrototypeError(PrototypeError::NotArtboardFrame{scene(), node()}).message(),
       fmt::format("prototype target {} in scene {} is not an artboard frame", n, s)},
      {PrototypeError(PrototypeError::ExportHidden{scene(), node(), node(kOther)}).message(),
       fmt::format("export target node {} in scene {} draws nothing because {} is hidden, so the file would be a "
                   "correctly sized blank; show {} with set_node_visibility, or export something that is drawn",
                   n, s, o, o)},
      {PrototypeError(PrototypeError::ExportBlank{scene(), std::nullopt}).message(),
       fmt::format("the export of this scene in scene {} draws nothing, so the file would be a correctly sized "
                   "blank; every part of it is hidden, unfilled or empty",
                   s)},
      {PrototypeError(PrototypeError::ExportBlank{scene(), node()}).message(),
       fmt::format("the export of node {} in scene {} draws nothing, so the file would be a correctly sized "
                   "blank; every part of it is hidden, unfilled or empty",
                   n, s)},
      {PrototypeError(PrototypeError::NoEndPhase{domain::TriggerKind::AfterDelay}).message(),
       "a after delay trigger has no end phase; it happens once"},
      {PrototypeError(PrototypeError::NoEndPhase{domain::TriggerKind::Click}).message(),
       "a click trigger has no end phase; it happens once"},
      {PrototypeError(PrototypeError::AlreadyOver{node(), node(kOther)}).message(),
       fmt::format("the pointer is already over {}; deliver a hover end there before entering {}", n, o)},
      {PrototypeError(PrototypeError::ScrollTarget{ScrollTargetError::NoBox{node()}}).message(),
       fmt::format("scroll target {} has no box to bring into view", n)},
      {PrototypeError(PrototypeError::IsolatedNeedsArtboard{florn::protocol::PrototypeScreen{florn::protocol::PrototypeScreen::Scene{scene()}}})
           .message(),
       fmt::format("isolated prototype rendering requires an artboard screen, found Scene {{ scene: SceneId({}) }}", s)},
  });
}

TEST(ErrorTexts, BooleanOperationRefusals) {
  using Kind = domain::RegionError::Kind;
  // These errors are built from a kind alone, with no measured values, so 4096, 16384, 0.001 and
  // "one was given" are fixed parts of the sentences.
  expect_texts({
      {domain::RegionError(Kind::TooManyEdges).message(),
       "the operands flatten to more than 4096 edges; simplify the geometry or combine fewer paths at once"},
      {domain::RegionError(Kind::EmptyRegion).message(), "the result region is empty; there is no geometry to store"},
      {domain::RegionError(Kind::TooFewPaths).message(),
       "a boolean operation needs at least two paths; one was given"},
      {domain::RegionError(Kind::TooManyPieces).message(),
       "the operands' edges cross into more than 16384 pieces; simplify the geometry or combine fewer paths at "
       "once"},
      {domain::RegionError(Kind::TooSmall).message(),
       "the operands measure less than 0.001 units across, too small to combine exactly; scale them up first"},
  });
}

}  // namespace
}  // namespace FLORN_UNIT
