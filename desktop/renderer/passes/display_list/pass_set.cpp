/*
 * Prepares a display list on the renderers and records it as render passes, with one encoder and
 * one staging belt shared over the frame. Preparation fills the buffers and rebuilds the lookup
 * tables, planning turns the list and tables into steps, and the step callback issues the draws.
 * Steps count within the list while draws address the renderers' records, so the public bases must
 * describe the list those buffers hold. Offscreen lists take the same path into a cache target.
 * Between passes a flush can submit the encoder and replace it.
 */
#include "renderer/passes/display_list/pass_set.hpp"

#include <limits>

#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/passes/display_list/draw_batch.hpp"

namespace florn::renderer {

namespace {

// Linear-light 0.82 encoded (#EAEAEA): the grey an image waiting for its
// texture has always shown.
constexpr float kPlaceholderGrey = 0.9163f;

// Saturates instead of wrapping: 2^32 + 5 becomes 4294967295, where a plain cast would give 5 and
// address an unrelated quad. A range whose two ends both saturate is empty.
std::uint32_t to_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// The placeholder of image i lands at index `list.quads.size() + i`: with 3 quads, image 1 is quad
// 4. Image steps rely on this, so images that already have their texture get one too.
std::vector<scene_draw::QuadDraw> quads_with_placeholders(const scene_draw::DrawList& list) {
  std::vector<scene_draw::QuadDraw> quads;
  quads.reserve(list.quads.size() + list.images.size());
  quads.insert(quads.end(), list.quads.begin(), list.quads.end());
  for (const scene_draw::ImageDraw& image : list.images) {
    scene_draw::QuadDraw q;
    const base::Affine2& t = image.transform;
    q.axes = {t.a, t.b, t.c, t.d};
    q.place = {t.e, t.f, image.size.x, image.size.y};
    q.color = {kPlaceholderGrey, kPlaceholderGrey, kPlaceholderGrey, image.opacity};
    q.radius = image.radius;
    quads.push_back(q);
  }
  return quads;
}

// The parameter is emptied by the move into `device_`, so the encoder has to come from the member,
// which is declared first. The belt is held by pointer and must outlive the pass set.
PassSet::PassSet(gpu::Device device, gpu::Queue queue, Staging& staging, PassRenderers renderers)
    : device_(std::move(device)),
      queue_(std::move(queue)),
      encoder_(device_.create_command_encoder("frame")),
      staging_(&staging),
      renderers_(renderers) {}

void PassSet::prepare_list(const scene_draw::DrawList& list, const camera::Camera2d& view,
                           std::optional<KeptList> kept) {
  const UploadTarget target = upload();
  // Number 0 never matches, because a fresh record holds 0 too and would pass for a prepared list.
  // A pan at the same zoom keeps the buffers; going from zoom 1 to 2 does not. Contents are not
  // compared, so a changed list needs a new number.
  const bool same = kept && kept->number != 0 && kept->record->list == kept->number && kept->record->zoom == view.zoom;
  const PreparedList held = same ? *kept->record : PreparedList{};
  if (renderers_.paths != nullptr) {
    // The preparation number shows whether another list went into this renderer in between, as an
    // offscreen render through the same path renderer does. The paths are then prepared again.
    if (same && renderers_.paths->preparation() == held.paths) {
      renderers_.paths->write_camera(target, view);
    } else {
      renderers_.paths->prepare(view, list.paths);
      renderers_.paths->upload_into(device_, target, view);
    }
  }
  if (renderers_.texts != nullptr) {
    renderers_.texts->prepare(view, list.texts, target);
    renderers_.texts->upload_into(device_, target, view);
  }
  if (renderers_.images != nullptr) {
    renderers_.images->prepare(list.images);
    renderers_.images->upload_prepared_into(device_, target, view);
  }
  if (same && renderers_.quads->preparation() == held.quads) {
    renderers_.quads->write_camera(target, view);
  } else {
    const std::vector<scene_draw::QuadDraw> quads = quads_with_placeholders(list);
    renderers_.quads->prepare_into(device_, target, view, quads, list.paint_params);
  }
  if (renderers_.instances != nullptr) renderers_.instances->upload_into(device_, target, view);
  if (renderers_.clips != nullptr) {
    if (same && renderers_.clips->preparation() == held.clips) {
      renderers_.clips->write_camera(target, view);
    } else {
      renderers_.clips->prepare(device_, target, view, list.clips, &list.clip_masks);
    }
  }
  // Runs after the renderers are filled, since it reads their ranges, and before the view and
  // glyphs are set, since it replaces `tables_` whole and would wipe them.
  adopt_prepared(list, view);
  // Prepared here, the glyphs and items lie where this view puts them.
  tables_.view = view;
  if (renderers_.texts != nullptr) tables_.glyphs = renderers_.texts->cache().instances();
  // Read last, so that the record holds the numbers this call left behind; numbers taken before
  // the preparations above would not match next time.
  if (kept) {
    *kept->record = {kept->number, view.zoom, renderers_.clips != nullptr ? renderers_.clips->preparation() : 0,
                     renderers_.paths != nullptr ? renderers_.paths->preparation() : 0,
                     renderers_.quads->preparation()};
  }
}

// Keeps the address of `list`, not a copy, so the list must stay alive and in place until its
// steps are drawn.
void PassSet::adopt_prepared(const scene_draw::DrawList& list, std::optional<camera::Camera2d> placed) {
  list_ = &list;
  placed_ = placed;
  text_runs_.clear();
  path_records_.clear();
  record_index_counts_.clear();
  if (renderers_.paths != nullptr) {
    for (const auto& [first, end] : renderers_.paths->item_ranges()) path_records_.push_back({first, end});
    for (const PathRange& range : renderers_.paths->ranges()) {
      // An empty or reversed range counts as no indices: 6 to 9 gives 3, 9 to 6 gives 0.
      record_index_counts_.push_back(range.end > range.start ? range.end - range.start : 0);
    }
  }
  if (renderers_.texts != nullptr) {
    for (const auto& [first, end] : renderers_.texts->cache().item_ranges()) text_runs_.push_back({first, end});
  }
  tables_ = {text_runs_, path_records_, record_index_counts_};
}

void PassSet::flush() {
  gpu::CommandEncoder previous = std::exchange(encoder_, device_.create_command_encoder("frame (continued)"));
  // Has to precede the submit: the commands read from the belt's buffers, and WebGPU does not
  // allow a buffer to be mapped when work using it is submitted.
  staging_->close_active();
  FrameCounters& counters = frame_counters();
  counters.flushes += 1;
  counters.passes_since_flush = 0;
  const gpu::SubmissionIndex index = queue_.submit({previous.finish()});
  platform::ensure_memory_pressure_watcher();
  staging_->recycle(platform::memory_pressure_generation(), std::numeric_limits<std::uint64_t>::max());
  staging_->note_submission(index);
  // The new submission is already counted. A first flush finds one and waits for nothing; a second
  // finds two, waits for the older and leaves one. A failed wait is reported and the loop still
  // advances, as the entry was already taken out.
  while (staging_->in_flight_submissions().size() > 1) {
    const std::optional<gpu::SubmissionIndex> oldest = staging_->take_oldest_submission();
    counters.waits += 1;
    if (auto waited = device_.poll(gpu::Maintain::wait_for(*oldest)); !waited) device_.report_error(waited.error());
  }
}

void PassSet::flush_if_due() {
  if (frame_counters().passes_since_flush >= kFlushAfterPasses) flush();
}

std::uint64_t PassSet::render_list_into_target(const scene_draw::DrawList& list, const scene_draw::Rect& rect,
                                              const TargetKey& key, std::uint32_t width, std::uint32_t height,
                                              std::span<const TargetKey> protecting) {
  FrameCounters& counters = frame_counters();
  counters.offscreen_list_renders += 1;
  SceneTextureCache* cache = renderers_.textures;
  if (cache == nullptr || renderers_.instances == nullptr) return 0;
  cache->ensure_protecting(device_, key, width, height, TargetKind::StencilClip, protecting);
  // Noted before the early returns below, so the target counts as used even when nothing is drawn
  // into it.
  used_keys_.push_back(key);
  const camera::Camera2d view = child_view(rect, width, height);
  // An incomplete picture is never kept as complete.
  if (renderers_.instances->prepare_composited(list, *cache) > 0) {
    if (InstanceTarget* target = cache->current(key)) {
      target->stamp.reset();
      target->layer_stamp.reset();
    }
    return 0;
  }
  const InstanceTarget* target = cache->current(key);
  if (target == nullptr || !target->stencil) return 0;
  // Lists prepared offscreen clip with the cache's own clip renderer.
  ClipRenderer* own_clips = std::exchange(renderers_.clips, &cache->clip_renderer());
  // Composites follow the instances: with 5 instances, layer 0 is record 5. The bases keep these
  // values after the return, so the next list needs its own set before it is drawn.
  placeholder_quad_base = list.quads.size();
  image_base = 0;
  composite_base = list.instances.size();
  prepare_list(list, view);
  counters.passes_since_flush += 1;
  counters.passes_total += 1;
  draw_display_list(target->colour.view, target->stencil->view, list, std::nullopt, target->resolved.view);
  renderers_.clips = own_clips;
  return 0;
}

void PassSet::draw_display_list(const gpu::TextureView& colour, const gpu::TextureView& stencil,
                                const scene_draw::DrawList& list, const std::optional<ScissorRect>& scissor,
                                const std::optional<gpu::TextureView>& resolve) {
  std::vector<PassStep> steps = plan_display_list_pass(list, tables_);
  // Nothing shows outside the rectangle: the steps that paint only there are
  // left out (a panel redrawn within a sliver of canvas beside it binds a
  // few pipelines, not every one it has).
  if (scissor && placed_) {
    ListTables placed = tables_;
    // Fetched again because tables from `adopt_prepared` alone carry no glyphs.
    if (renderers_.texts != nullptr) placed.glyphs = renderers_.texts->cache().instances();
    steps = steps_inside(std::move(steps), list, placed, *placed_, *scissor);
  }
  // Starts over for each pass, since the steps push and pop clips on it while they are recorded.
  clip_scissors_ = ClipScissors(scissor);
  record_display_list_pass(encoder_, colour, stencil, steps, *this, scissor, resolve);
}

void PassSet::draw_instances(gpu::RenderPass& pass, std::uint64_t first, std::uint64_t end, std::uint32_t reference,
                             const gpu::RenderPipeline* pipeline) {
  if (renderers_.instances == nullptr || renderers_.textures == nullptr) return;
  pass.set_stencil_reference(reference);
  renderers_.instances->draw_range(pass, *renderers_.textures, first, end,
                                   pipeline != nullptr ? *pipeline : renderers_.instances->clipped());
}

bool PassSet::image_uploaded(std::uint64_t image) const {
  if (renderers_.images == nullptr || list_ == nullptr || image >= list_->images.size()) return false;
  const ImageTextureStore& store = renderers_.images->textures();
  return store.find(list_->images[image].asset) != store.end();
}

PreparedRenderers PassSet::prepared() const {
  return PreparedRenderers{renderers_.quads,     renderers_.paths,    renderers_.texts,
                           renderers_.instances, renderers_.textures,
                           renderers_.images != nullptr ? &renderers_.images->textures() : nullptr};
}

void PassSet::draw_step(gpu::RenderPass& pass, const PassStep& planned) {
  PassStep step = planned;
  // A clip that became a scissor draws nothing into the stencil, so the planned reference is
  // mapped to the level the stencil really has.
  step.reference = clip_scissors_.stencil(planned.reference);
  // Clips raise the stencil only inside their scope and lower it again
  // when it closes, so outside every clip it holds 0 everywhere.
  pass.set_stencil_settled(step.reference == 0);
  switch (step.kind) {
    case PassStep::Kind::Quads:
      flush_batch(pass, prepared(), {DrawBatch::Quads, 0, step.first, step.end, step.reference});
      return;
    case PassStep::Kind::Images:
      // Decided image by image, as one step can mix images with and without a texture.
      for (std::uint64_t i = step.first; i < step.end; ++i) {
        if (image_uploaded(i)) {
          pass.set_stencil_reference(step.reference);
          renderers_.images->draw_range(pass, image_base + i, image_base + i + 1,
                                        renderers_.images->clipped_pipeline());
          continue;
        }
        // Not uploaded yet: the grey placeholder in the image's place.
        const std::uint64_t at = placeholder_quad_base + i;
        renderers_.quads->draw_clip_range(pass, to_u32(at), to_u32(at + 1), step.reference);
      }
      return;
    case PassStep::Kind::PathRecords: {
      if (renderers_.paths == nullptr) return;
      const std::vector<PathRange>& ranges = renderers_.paths->ranges();
      // Turning away empty and reversed ranges also keeps the `subspan` length below from
      // wrapping.
      if (step.end > ranges.size() || step.first >= step.end) return;
      static const ImageTextureStore no_images;
      pass.set_stencil_reference(step.reference);
      pass.set_pipeline(renderers_.paths->clipped_pipeline());
      renderers_.paths->draw_range(pass, std::span(ranges).subspan(step.first, step.end - step.first),
                                   renderers_.images != nullptr ? renderers_.images->textures() : no_images);
      return;
    }
    case PassStep::Kind::PushClip: {
      if (renderers_.clips == nullptr) return;
      if (const auto scissor = clip_scissors_.push(renderers_.clips->pixel_box(step.first))) {
        pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
        return;
      }
      renderers_.clips->draw_clip(pass, step.first, step.reference, renderers_.clips->push());
      return;
    }
    case PassStep::Kind::PopClip: {
      if (renderers_.clips == nullptr) return;
      // Mirrors the push: a clip that was a scissor sets a scissor again, and one drawn into the
      // stencil is drawn once more to lower it. Pushes and pops must therefore nest.
      if (const auto scissor = clip_scissors_.pop()) {
        pass.set_scissor_rect(scissor->x, scissor->y, scissor->width, scissor->height);
        return;
      }
      renderers_.clips->draw_clip(pass, step.first, step.reference, renderers_.clips->pop());
      return;
    }
    case PassStep::Kind::Instances:
      draw_instances(pass, step.first, step.end, step.reference, nullptr);
      return;
    case PassStep::Kind::Layers: {
      PreparedRenderers layers = prepared();
      layers.first_instance = composite_base;
      flush_batch(pass, layers, {DrawBatch::Instances, step.blend_mode, step.first, step.end, step.reference});
      return;
    }
    case PassStep::Kind::Crossfade:
      draw_instances(pass, composite_base + step.first, composite_base + step.end, step.reference,
                     renderers_.instances == nullptr ? nullptr : &renderers_.instances->crossfade());
      return;
    // Shadow records come after the instances and the layers: with 5 instances and 2 layers,
    // shadow 0 is record 7.
    case PassStep::Kind::Shadow: {
      const std::uint64_t layers = list_ == nullptr ? 0 : list_->layers.size();
      draw_instances(pass, composite_base + layers + step.first, composite_base + layers + step.end, step.reference,
                     renderers_.instances == nullptr ? nullptr : &renderers_.instances->shadow_composite());
      return;
    }
    case PassStep::Kind::Texts:
      flush_batch(pass, prepared(), {DrawBatch::Text, 0, step.first, step.end, step.reference});
      return;
  }
  // Each case above returns. Reaching this point is undefined behaviour, so a new kind needs its
  // own case.
  std::unreachable();
}

}  // namespace florn::renderer
