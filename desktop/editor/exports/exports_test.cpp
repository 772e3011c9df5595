// `Exports` without a window: which export and capture stages hold
// the GPU (a resize waits then), the held resize given back once, and the
// refusals the raster and capture roads answer before they reach a GPU or
// a worker, in the order they are checked.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "editor/documents/document_session.hpp"
#include "editor/exports/exports.hpp"
#include "editor/exports/testing/exports_fixture.hpp"
#include "editor/workers/background_work.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using protocol::Reply;

struct Asked {
  base::Receiver<protocol::ControlOutcome> answer;
  SharedClaim claim;
};

std::pair<PendingRequest, Asked> request() {
  auto [reply, answer] = base::channel<protocol::ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  return {PendingRequest{std::move(reply), claim}, Asked{std::move(answer), claim}};
}

// The refusal text of the one answer; "<none>" when nothing was answered.
std::string refusal(Asked& asked) {
  auto outcome = asked.answer.try_recv();
  if (!outcome) return "<none>";
  const Reply& reply = std::visit([](const auto& o) -> const Reply& { return o.reply; }, outcome->value);
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : "<not refused>";
}

class ExportsTest : public ::testing::Test {
 protected:
  PendingRequest held() { return request().first; }

  ExportsFixture rig_;
  ContextFixture& parts_ = rig_.base;
  DocumentSession& session_ = rig_.session();
  ExportWindowStub& host_ = rig_.window;
  BackgroundWork& work_ = rig_.work;
  Exports& exports_ = rig_.desk;
};

// A capture holds the GPU from its start; an export only once its render
// is with the worker and until its commit ends.
TEST_F(ExportsTest, TheGpuIsHeldByACaptureAndByAnExportFromSubmissionToCommit) {
  EXPECT_FALSE(exports_.gpu_stage_busy());
  work_.hold(PendingCapture{1, session_.operation_context(), held(), {}});
  EXPECT_TRUE(exports_.gpu_stage_busy());
  (void)work_.take_pending_capture();
  const struct {
    ExportPhase phase;
    bool busy;
  } cases[] = {
      {ExportPhase::Preparing, false},           {ExportPhase::PreparedWithDiagnostics, false},
      {ExportPhase::Submitted, true},            {ExportPhase::Committing, true},
      {ExportPhase::CommittingWithDiagnostics, true},
  };
  for (const auto& c : cases) {
    work_.hold(PendingExport{1, session_.operation_context(), held(), c.phase});
    EXPECT_EQ(exports_.gpu_stage_busy(), c.busy) << static_cast<int>(c.phase);
  }
}

// What was held is given back once, with one redraw; nothing held, nothing
// redrawn.
TEST_F(ExportsTest, AHeldResizeOrRefreshIsGivenBackOnceWithARedraw) {
  exports_.restore_capture_surface();
  EXPECT_EQ(parts_.redraws.count, 0);
  exports_.hold_resize(shell::PhysicalSize{50, 40});
  exports_.hold_resize(shell::PhysicalSize{96, 64});
  EXPECT_EQ(exports_.pending_resize(), (shell::PhysicalSize{96, 64}));
  exports_.restore_capture_surface();
  EXPECT_FALSE(exports_.pending_resize().has_value());
  EXPECT_EQ(parts_.redraws.count, 1);
  exports_.hold_surface_refresh();
  EXPECT_TRUE(exports_.surface_refresh_pending());
  exports_.restore_capture_surface();
  exports_.restore_capture_surface();
  EXPECT_FALSE(exports_.surface_refresh_pending());
  EXPECT_EQ(parts_.redraws.count, 2);
}

// Each road's checks in order: the first that fails answers, once; a
// withdrawn request gets nothing.
TEST_F(ExportsTest, TheRasterAndCaptureRoadsRefuseInTheirOrder) {
  enum class Road { Png, Screenshot };
  enum class Envelope { None, Stale, Current };
  const struct {
    const char* name;
    Road road;
    Envelope envelope;
    bool dragging;
    bool capture_pending;
    bool withdrawn;
    std::string refusal;
  } cases[] = {
      {"png without a version", Road::Png, Envelope::None, true, true, false, "invalid request envelope"},
      {"png at a stale version", Road::Png, Envelope::Stale, true, true, false, "stale project version"},
      {"png during a drag", Road::Png, Envelope::Current, true, true, false, "a gizmo drag is in progress"},
      {"png beside a capture", Road::Png, Envelope::Current, false, true, false,
       "another capture or export is in progress"},
      {"png without a GPU", Road::Png, Envelope::Current, false, false, false, "no GPU surface is available for export"},
      {"screenshot during a drag", Road::Screenshot, Envelope::Current, true, true, false,
       "a gizmo drag is in progress"},
      {"screenshot under a version", Road::Screenshot, Envelope::Current, false, true, false,
       "invalid request envelope"},
      {"screenshot beside a capture", Road::Screenshot, Envelope::None, false, true, false,
       "another capture is in progress"},
      {"screenshot without a GPU", Road::Screenshot, Envelope::None, false, false, false, "no surface to capture"},
      {"screenshot withdrawn", Road::Screenshot, Envelope::None, false, false, true, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.dragging = c.dragging;
    (void)work_.take_pending_capture();
    if (c.capture_pending) work_.hold(PendingCapture{1, session_.operation_context(), held(), {}});
    std::optional<protocol::ProjectVersion> version;
    if (c.envelope != Envelope::None) version = session_.project_version();
    if (c.envelope == Envelope::Stale) version->revision += 1;
    auto [pending, asked] = request();
    if (c.withdrawn) asked.claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Withdrawn);
    if (c.road == Road::Png) {
      exports_.start_png_export(protocol::PngExport{}, version, std::move(pending));
    } else {
      exports_.start_capture(std::nullopt, version.has_value(), std::move(pending));
    }
    EXPECT_EQ(refusal(asked), c.refusal);
    EXPECT_EQ(refusal(asked), "<none>");
    EXPECT_FALSE(work_.pending_export().has_value());
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
