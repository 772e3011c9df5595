// Command recording: the encoder's segments, the per-resource barrier
// tracker, render passes and checked copies.
//
// An encoder records straight into Vulkan command buffers, split in
// segments: the commands outside passes, and for each render pass a barrier
// segment followed by the pass itself. A pass's barrier segment is filled
// when the pass ends, once every resource it used is known. Each resource's
// first use in the encoder is left for the submission, which knows the
// state earlier submissions left it in.

#include <algorithm>

#include "gpu/internal/core.hpp"

namespace florn::gpu {
namespace internal {

// The stages cover clears and copies because `use_texture` zeroes textures with this access and
// the copy commands write with it. It stands outside the unnamed namespace, so other sources can
// link to it.
Access transfer_dst_access() {
  return {VK_PIPELINE_STAGE_2_CLEAR_BIT | VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true};
}

namespace {

// A read: the last field is false, so `image_barrier` asks for no flush of writes when it is the
// earlier use.
Access transfer_src_access() {
  return {VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_RESOLVE_BIT, VK_ACCESS_2_TRANSFER_READ_BIT,
          VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false};
}

// Buffers have no layout. The buffer accesses here all carry UNDEFINED, so the layout never sets
// two of them apart.
Access buffer_read_access() {
  return {VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false};
}

// COPY serves buffer copies, texture reads into a buffer and query results; CLEAR serves
// `vkCmdFillBuffer`.
Access buffer_write_access() {
  return {VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
          VK_IMAGE_LAYOUT_UNDEFINED, true};
}

// Attachments count as written whatever their load and store ops are. The read bits are needed
// too, since loading and blending read the old content.
Access attachment_access(VkFormat format) {
  if (aspect_mask(format) & VK_IMAGE_ASPECT_COLOR_BIT) {
    return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
            VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
            VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL, true};
  }
  // Depth and stencil are loaded in the early tests and stored in the late ones, so a barrier must
  // name both stages to cover the whole use.
  return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
          VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
          VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL, true};
}

void emit(VkCommandBuffer cmd, const std::vector<VkImageMemoryBarrier2>& images, bool memory_barrier,
          const VkMemoryBarrier2& memory) {
  // A call with nothing to wait for records no command. `memory` is read only when the flag is
  // set.
  if (images.empty() && !memory_barrier) return;
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = static_cast<std::uint32_t>(images.size());
  dep.pImageMemoryBarriers = images.data();
  if (memory_barrier) {
    dep.memoryBarrierCount = 1;
    dep.pMemoryBarriers = &memory;
  }
  vkCmdPipelineBarrier2(cmd, &dep);
}

// Used by `use_texture`, which records each barrier as soon as it finds a conflict, so barriers
// and clears keep their order within the segment.
void emit_image(VkCommandBuffer cmd, const VkImageMemoryBarrier2& barrier) {
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = 1;
  dep.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(cmd, &dep);
}

// A global memory barrier, so no buffer handle is needed; it orders the named stages for all
// memory, not only for the buffer that caused it.
void emit_memory(VkCommandBuffer cmd, const Access& from, const Access& to) {
  VkMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  barrier.srcStageMask = from.stage == 0 ? VK_PIPELINE_STAGE_2_NONE : from.stage;
  // Only writes have to be made available. After a read, waiting for its stage is enough, so the
  // access mask stays empty.
  barrier.srcAccessMask = from.write ? from.access : VK_ACCESS_2_NONE;
  barrier.dstStageMask = to.stage;
  barrier.dstAccessMask = to.access;
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.memoryBarrierCount = 1;
  dep.pMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(cmd, &dep);
}

// A later use of a resource the encoder has used before: a barrier where
// the uses conflict, else the reads merge (and still count as the first
// use while no barrier came between).
template <typename Local, typename Emit>
void advance(Local& local, const Access& next, Emit emit) {
  if (needs_barrier(local.current, next)) {
    emit(local.current, next);
    // The barrier already waits for the older uses, so later ones need to be compared with this
    // one alone.
    local.current = next;
    local.barrier_inside = true;
  } else {
    // The union keeps every reader: after a copy read and a vertex read, a later write waits for
    // both stages, not just for the last.
    local.current.stage |= next.stage;
    local.current.access |= next.access;
    // `first` is what the submission synchronises with earlier work. Reads merged before any
    // barrier run under that same synchronisation and must widen it; once a barrier lies between,
    // it must stay as it was.
    if (!local.barrier_inside) local.first = local.current;
  }
}

}  // namespace

// The barrier spans all levels and layers, which is why one `Access` per texture is enough for the
// tracker. A part of a texture can't be moved to a layout of its own here.
VkImageMemoryBarrier2 image_barrier(const TextureShared& texture, const Access& from, const Access& to) {
  VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  // Stage 0 stands for no earlier use, which leaves nothing to wait for.
  b.srcStageMask = from.stage == 0 ? VK_PIPELINE_STAGE_2_NONE : from.stage;
  b.srcAccessMask = from.write ? from.access : VK_ACCESS_2_NONE;
  b.dstStageMask = to.stage;
  b.dstAccessMask = to.access;
  // The old layout must be the one the texture is really in: naming UNDEFINED instead would allow
  // its content to be thrown away.
  b.oldLayout = from.layout;
  b.newLayout = to.layout;
  // No transfer between queue families takes place.
  b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.image = texture.image;
  b.subresourceRange = {aspect_mask(texture.vk_format), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
  return b;
}

// Zeroes every level and layer; the texture must be in TRANSFER_DST layout.
void record_clear(VkCommandBuffer cmd, const TextureShared& texture) {
  const VkImageAspectFlags aspect = aspect_mask(texture.vk_format);
  const VkImageSubresourceRange range{aspect, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
  // Vulkan has separate clear commands for colour and for depth and stencil images, and each
  // accepts only its own kind.
  if (aspect & VK_IMAGE_ASPECT_COLOR_BIT) {
    const VkClearColorValue zero{};
    vkCmdClearColorImage(cmd, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
  } else {
    const VkClearDepthStencilValue zero{0.0f, 0};
    vkCmdClearDepthStencilImage(cmd, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
  }
}

EncoderState::~EncoderState() {
  // Never submitted: nothing of it reached the GPU, the pool can go back at once.
  if (!submitted && pool) device->give_back(std::move(pool));
}

// The returned buffer is already recording. The caller must add it to `segments` in the place
// where it shall run and must end it.
VkCommandBuffer EncoderState::new_segment() { return device->begin_command_buffer(*pool); }

// Copies and other commands outside passes share one segment until a pass begins.
// `begin_render_pass` ends it and sets `current` to null, so the next command after the pass opens
// a new segment behind it.
VkCommandBuffer EncoderState::open() {
  if (current == VK_NULL_HANDLE) {
    current = new_segment();
    segments.push_back(current);
  }
  return current;
}

LocalTexture& EncoderState::local(const std::shared_ptr<TextureShared>& texture) {
  // The index is keyed by address, and the entry holds a shared pointer, so an address can't be
  // reused for another texture while the encoder lives. The size taken before the push is the new
  // entry's position.
  auto [it, inserted] = texture_index.try_emplace(texture.get(), textures.size());
  if (inserted) textures.push_back(LocalTexture{texture});
  // Treat the reference as short-lived: a later call that adds an entry may move the others.
  return textures[it->second];
}

LocalBuffer& EncoderState::local(const std::shared_ptr<BufferShared>& buffer) {
  // Works as for textures, with an index of its own, since positions in the two lists are counted
  // separately.
  auto [it, inserted] = buffer_index.try_emplace(buffer.get(), buffers.size());
  if (inserted) buffers.push_back(LocalBuffer{buffer});
  return buffers[it->second];
}

void EncoderState::use_texture(VkCommandBuffer cmd, const std::shared_ptr<TextureShared>& texture, const Access& next,
                               Effect effect) {
  LocalTexture& t = local(texture);
  // Taken before `used` is set, as the content steps below come first and the decision on the
  // barrier last.
  const bool first_use = !t.used;
  t.used = true;
  if (next.write) t.written = true;
  // `end_pass` sets `Init::no` after the pass used the texture, so `t.current` holds a real access
  // here. Example: a pass discards its target and a copy then reads it. This records a barrier to
  // transfer writes and the clear, and `advance` below adds the one from the clear to the copy's
  // read.
  if (effect == Effect::reads && t.init == Init::no) {
    // Content was discarded in this encoder: it reads as zero.
    const Access dst = transfer_dst_access();
    emit_image(cmd, image_barrier(*texture, t.current, dst));
    record_clear(cmd, *texture);
    // The clear is now the latest use. Without this, the barrier below would start from the old
    // layout and would not wait for the zeros.
    t.current = dst;
    t.barrier_inside = true;
    t.init = Init::yes;
  }
  // The encoder can't tell whether earlier submissions wrote the texture, so it only leaves a
  // request. Marking it initialised keeps later reads from asking again.
  if (effect == Effect::reads && t.init == Init::unknown) {
    t.first_needs_content = true;  // the submission zeroes it if it was never written
    t.init = Init::yes;
  }
  // Must not ask for zeros: every texel is about to be replaced. Partial writes come in as
  // `Effect::reads`, because the texels they leave alone must hold defined values.
  if (effect == Effect::overwrites_all) t.init = Init::yes;

  // No barrier is recorded for a first use; the submission adds it from `first`.
  if (first_use) {
    t.first = next;
    t.current = next;
    return;
  }
  advance(t, next, [&](const Access& from, const Access& to) { emit_image(cmd, image_barrier(*texture, from, to)); });
}

void EncoderState::use_buffer(VkCommandBuffer cmd, const std::shared_ptr<BufferShared>& buffer, const Access& next) {
  LocalBuffer& b = local(buffer);
  // Buffers need no content tracking, so the first use only notes the access; later ones go
  // through `advance`.
  if (!b.used) {
    b.used = true;
    b.first = next;
    b.current = next;
    return;
  }
  advance(b, next, [&](const Access& from, const Access& to) { emit_memory(cmd, from, to); });
}

// Turns what the pass used into barriers. They can be recorded this late because the barrier
// segment was placed before the pass's commands in `segments`, and it is that order that counts on
// the GPU.
void EncoderState::end_pass() {
  PassState& p = *pass;
  vkCmdEndRendering(p.commands);
  vkEndCommandBuffer(p.commands);
  // The pass's barriers, now that every resource it touched is known.
  VkCommandBuffer barriers = p.barrier_segment;
  // `Effect::none`, since `begin_render_pass` settled the content of the attachments through their
  // load ops.
  for (const PassAttachment& a : p.attachments) use_texture(barriers, a.texture, a.access, Effect::none);
  for (const auto& group : p.groups) {
    for (const auto& [buffer, access] : group->buffers) use_buffer(barriers, buffer, access);
    // Textures in bind groups are read by shaders. If one was discarded earlier, its clear lands
    // in the barrier segment, since clear commands of this kind are not allowed inside rendering.
    for (const auto& [texture, access] : group->textures) use_texture(barriers, texture, access, Effect::reads);
    keep.push_back(group);
  }
  for (const auto& [buffer, access] : p.buffers) use_buffer(barriers, buffer, access);
  vkEndCommandBuffer(barriers);
  // Only after all uses were recorded: the discard describes the texture as the pass leaves it.
  // Marked earlier, a texture also used by a group would be cleared before the pass.
  for (const PassAttachment& a : p.attachments) {
    if (a.discard) local(a.texture).init = Init::no;
  }
  // Pipelines replaced during the pass were kept by `set_pipeline`; this is the last one.
  if (p.pipeline) keep.push_back(p.pipeline);
  // Last, because `p` refers into `pass`.
  pass.reset();
}

}  // namespace internal

using namespace internal;

CommandEncoder Device::create_command_encoder(std::string_view label) const {
  auto state = std::make_shared<EncoderState>();
  state->device = owner_->shared;
  state->label = label;
  // The pool goes back to the device through the destructor if the encoder is never submitted.
  state->pool = state->device->take_pool();
  return CommandEncoder{std::move(state)};
}

// --- render passes

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& d) {
  EncoderState& s = *state_;
  // A pass left open is ended here, so passes never nest.
  if (s.pass) s.end_pass();
  // Closing the outer segment keeps recording order: commands recorded after this pass get a new
  // segment behind it.
  if (s.current != VK_NULL_HANDLE) {
    vkEndCommandBuffer(s.current);
    s.current = VK_NULL_HANDLE;
  }
  PassState p;
  // Both segments begin now, barriers first. The first stays empty until `end_pass` knows what to
  // put in it.
  p.barrier_segment = s.new_segment();
  p.commands = s.new_segment();
  s.segments.push_back(p.barrier_segment);
  s.segments.push_back(p.commands);

  // Each attachment overwrites this, so the last one read sets the viewport and the default area;
  // it speaks for the whole pass only when the attachments have one size.
  Extent3d extent{0, 0, 1};
  std::vector<VkRenderingAttachmentInfo> colors;
  for (const RenderPassColorAttachment& a : d.color_attachments) {
    TextureViewShared& view = *a.view.shared_;
    extent = view.extent;
    LocalTexture& t = s.local(view.texture);
    VkRenderingAttachmentInfo info{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    info.imageView = view.view;
    info.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    LoadOp load = a.load_op;
    // Loading a texture that holds nothing yet loads zeros.
    VkClearValue clear{};
    // `clear` is still all zeros here, and as the second branch is then skipped, the caller's
    // clear value is not used for a load that was turned into a clear.
    if (load == LoadOp::load && t.init == Init::no) {
      load = LoadOp::clear;
    } else if (load == LoadOp::clear) {
      clear.color.float32[0] = static_cast<float>(a.clear_value.r);
      clear.color.float32[1] = static_cast<float>(a.clear_value.g);
      clear.color.float32[2] = static_cast<float>(a.clear_value.b);
      clear.color.float32[3] = static_cast<float>(a.clear_value.a);
    }
    // Whether the load finds content depends on earlier submissions, so zeroing is left to them. A
    // clear needs no such request.
    if (load == LoadOp::load && t.init == Init::unknown) t.first_needs_content = true;
    t.init = Init::yes;
    info.loadOp = load == LoadOp::clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    info.storeOp = a.store_op == StoreOp::store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    info.clearValue = clear;
    // The discard is only noted; `end_pass` acts on it once the pass's uses are recorded.
    p.attachments.push_back({view.texture, attachment_access(view.texture->vk_format), a.store_op == StoreOp::discard});
    // The recorded pass names the views themselves: they live until the
    // submission retires, also when the caller drops them right away.
    s.keep.push_back(a.view.shared_);
    // Samples are averaged into the resolve target, which is tracked as a further attachment. Its
    // entry never discards, so it keeps its content even when the multisampled texture is dropped.
    if (a.resolve_target) {
      TextureViewShared& resolve = *a.resolve_target->shared_;
      s.keep.push_back(a.resolve_target->shared_);
      info.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
      info.resolveImageView = resolve.view;
      info.resolveImageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
      s.local(resolve.texture).init = Init::yes;
      p.attachments.push_back({resolve.texture, attachment_access(resolve.texture->vk_format), false});
    }
    colors.push_back(info);
  }

  // Depth and stencil are described apart because a format may have only one of them, and Vulkan
  // takes a pointer for each.
  VkRenderingAttachmentInfo depth_info{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  VkRenderingAttachmentInfo stencil_info{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  bool has_depth_attachment = false;
  bool has_stencil_attachment = false;
  if (d.depth_stencil_attachment) {
    const RenderPassDepthStencilAttachment& a = *d.depth_stencil_attachment;
    TextureViewShared& view = *a.view.shared_;
    s.keep.push_back(a.view.shared_);
    extent = view.extent;
    const TextureFormat format = view.texture->descriptor.format;
    LocalTexture& t = s.local(view.texture);
    // Read once before `t.init` changes below, so that both aspects are judged by the state before
    // the pass.
    const bool uninitialised = t.init == Init::no;
    bool needs_content = false;
    bool all_discarded = true;
    // Fills one aspect and gathers two facts about the whole texture: whether an aspect needs its
    // old content, and whether none is stored.
    auto fill = [&](VkRenderingAttachmentInfo& info, LoadOp load, StoreOp store, bool read_only) {
      info.imageView = view.view;
      info.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
      // A read-only aspect must come out as it went in, so the caller's ops are replaced by load
      // and store.
      if (read_only) {
        load = LoadOp::load;
        store = StoreOp::store;
      }
      if (load == LoadOp::load && uninitialised) load = LoadOp::clear;
      // Comes after the line above, so a load that became a clear does not ask the submission for
      // content.
      if (load == LoadOp::load) needs_content = true;
      // The texture counts as discarded only when no aspect it has is stored. With depth stored
      // and stencil discarded it still holds content.
      if (store == StoreOp::store) all_discarded = false;
      info.loadOp = load == LoadOp::clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
      info.storeOp = store == StoreOp::store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    };
    // An aspect the format lacks is never filled, so its ops can't sway the two flags.
    if (has_depth(format)) {
      fill(depth_info, a.depth_load_op, a.depth_store_op, a.depth_read_only);
      depth_info.clearValue.depthStencil = {a.depth_clear_value, 0};
      has_depth_attachment = true;
    }
    if (has_stencil(format)) {
      fill(stencil_info, a.stencil_load_op, a.stencil_store_op, a.stencil_read_only);
      stencil_info.clearValue.depthStencil = {0.0f, a.stencil_clear_value};
      has_stencil_attachment = true;
    }
    if (needs_content && t.init == Init::unknown) t.first_needs_content = true;
    t.init = Init::yes;
    p.attachments.push_back({view.texture, attachment_access(view.texture->vk_format), all_discarded});
  }

  VkRect2D area{{0, 0}, {extent.width, extent.height}};
  // Clamped to the attachment. In a width of 100, x 90 with width 50 becomes x 90 with width 10,
  // and x 120 becomes x 100 with width 0. Limiting x first keeps the subtraction from wrapping.
  if (d.render_area) {
    const std::uint32_t x = std::min(d.render_area->x, extent.width);
    const std::uint32_t y = std::min(d.render_area->y, extent.height);
    area = {{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
            {std::min(d.render_area->width, extent.width - x), std::min(d.render_area->height, extent.height - y)}};
  }
  VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
  rendering.renderArea = area;
  rendering.layerCount = 1;
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
  rendering.pColorAttachments = colors.data();
  if (has_depth_attachment) rendering.pDepthAttachment = &depth_info;
  if (has_stencil_attachment) rendering.pStencilAttachment = &stencil_info;
  vkCmdBeginRendering(p.commands, &rendering);

  p.height = static_cast<float>(extent.height);
  // The same upward y as in `set_viewport`: the origin is the bottom edge and the height is
  // negative, covering the whole attachment.
  const VkViewport viewport{0.0f, p.height, static_cast<float>(extent.width), -p.height, 0.0f, 1.0f};
  vkCmdSetViewport(p.commands, 0, 1, &viewport);
  // The pass's command buffer inherits no state from other segments, so scissor, stencil reference
  // and blend constants get their starting values here.
  vkCmdSetScissor(p.commands, 0, 1, &area);
  vkCmdSetStencilReference(p.commands, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
  const float zero[4] = {0, 0, 0, 0};
  vkCmdSetBlendConstants(p.commands, zero);
  // Moved in only after rendering has begun; the `RenderPass` methods all work on this state.
  s.pass = std::move(p);
  // The pass holds a plain pointer and does not keep the encoder's state alive.
  return RenderPass(state_.get());
}

// The source is left without a state, so its destructor does nothing and the pass is ended once.
RenderPass::RenderPass(RenderPass&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

RenderPass::~RenderPass() { end(); }

// Ends whichever pass the encoder has open, so end one pass before beginning the next. Calling it
// twice is harmless, and if a copy or `finish` has ended the pass already, only the pointer is
// dropped. The other methods use the pointer unchecked and must not be called afterwards.
void RenderPass::end() {
  if (state_ == nullptr) return;
  if (state_->pass) state_->end_pass();
  state_ = nullptr;
}

namespace {

// Compares definitions, not objects, so layouts created twice from the same description are
// interchangeable. Bindings are compared pairwise in their stored order, and lists of different
// length are unequal.
bool identically_defined(const BindGroupLayoutShared& a, const BindGroupLayoutShared& b) {
  if (&a == &b) return true;
  return std::ranges::equal(a.bindings, b.bindings, [](const VkDescriptorSetLayoutBinding& x,
                                                      const VkDescriptorSetLayoutBinding& y) {
    return x.binding == y.binding && x.descriptorType == y.descriptorType &&
           x.descriptorCount == y.descriptorCount && x.stageFlags == y.stageFlags;
  });
}

// A set bound with one layout serves another when both define every set up
// to and including it the same way.
bool compatible_up_to(const PipelineLayoutShared& a, const PipelineLayoutShared& b, std::size_t index) {
  if (&a == &b) return true;
  if (index >= a.groups.size() || index >= b.groups.size()) return false;
  // All lower sets count, as Vulkan's compatibility rule demands. With layouts {F, F} and {B, F},
  // set 1 is defined alike in both, but set 0 differs, so a group bound at 1 does not carry over.
  for (std::size_t i = 0; i <= index; ++i) {
    if (!identically_defined(*a.groups[i], *b.groups[i])) return false;
  }
  return true;
}

// Before a draw: binds each group the current pipeline's layout has a set
// for, unless it is bound already with a layout compatible up to that set.
// A group whose layout does not fit the pipeline's set waits for a pipeline
// it fits.
void bind_pending_groups(PassState& p) {
  // Without a pipeline the flag stays set, so groups set early are still pending when one arrives.
  if (!p.slots_changed || !p.pipeline) return;
  p.slots_changed = false;
  const PipelineLayoutShared& layout = *p.pipeline->layout;
  // Slots beyond the layout's sets are left waiting for a pipeline that has them.
  const std::size_t count = std::min(p.slots.size(), layout.groups.size());
  bool bound_any = false;
  for (std::size_t i = 0; i < count; ++i) {
    BindGroupSlot& slot = p.slots[i];
    if (!slot.group || slot.bound_with == &layout) continue;
    // Still bound as far as Vulkan is concerned; only the layout is updated, and no command is
    // recorded.
    if (slot.bound_with != nullptr && compatible_up_to(*slot.bound_with, layout, i)) {
      slot.bound_with = &layout;
      continue;
    }
    // Cleared before the fit is tested, so a group skipped on the next line is not mistaken for a
    // bound one when a later layout suits it.
    slot.bound_with = nullptr;
    if (!identically_defined(*slot.group->layout, *layout.groups[i])) continue;
    // Bound one set at a time, since neighbouring slots may be empty, still valid or unfit. The
    // offsets are the dynamic ones given with the group.
    vkCmdBindDescriptorSets(p.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout.layout, static_cast<std::uint32_t>(i),
                            1, &slot.group->set, static_cast<std::uint32_t>(slot.offsets.size()),
                            slot.offsets.data());
    slot.bound_with = &layout;
    bound_any = true;
  }
  // Binding with a layout that has no set past `count` disturbs the sets
  // bound there.
  if (!bound_any) return;
  // The flag need not be set again for these: a pipeline with more sets has another layout, and
  // `set_pipeline` sets it on a change of layout.
  for (std::size_t i = count; i < p.slots.size(); ++i) p.slots[i].bound_with = nullptr;
}

// Sets the stencil test the bound pipeline draws with, when it takes it
// from the pass: off for a test-only pipeline while the stencil is settled.
void apply_stencil_test(PassState& p) {
  // A pipeline with its own stencil test replaces what was set.
  if (!p.pipeline->stencil_test_dynamic) {
    // Forgetting the value makes the next pipeline with a dynamic test record it again.
    p.stencil_test.reset();
    return;
  }
  // Off only when both hold. A pipeline that does more than test keeps its test even while the
  // stencil is settled.
  const bool test = !(p.stencil_settled && p.pipeline->stencil_test_only);
  // An empty optional equals neither value, so the first call after a reset always records.
  if (p.stencil_test == test) return;
  vkCmdSetStencilTestEnable(p.commands, test ? VK_TRUE : VK_FALSE);
  p.stencil_test = test;
}

}  // namespace

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  PassState& p = *state_->pass;
  const VkPipeline built = pipeline.shared_->ensure_built();
  // A pipeline that could not be built is still remembered, but draws are dropped until another
  // one is set.
  p.pipeline_failed = built == VK_NULL_HANDLE;
  if (!p.pipeline_failed) vkCmdBindPipeline(p.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, built);
  if (p.pipeline != pipeline.shared_) {
    // A change of pipeline with the same layout leaves the bound groups valid, so nothing has to
    // be looked at again.
    if (!p.pipeline || p.pipeline->layout != pipeline.shared_->layout) p.slots_changed = true;
    // Commands already recorded name the old pipeline, so it must live on with the encoder.
    if (p.pipeline) state_->keep.push_back(std::move(p.pipeline));
    p.pipeline = pipeline.shared_;
  }
  apply_stencil_test(p);
}

void RenderPass::set_stencil_settled(bool settled) {
  PassState& p = *state_->pass;
  p.stencil_settled = settled;
  // May be called before any pipeline is set; `set_pipeline` then applies the stored value.
  if (p.pipeline) apply_stencil_test(p);
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> offsets) {
  PassState& p = *state_->pass;
  // Setting index 2 first leaves slots 0 and 1 empty, and binding skips empty slots.
  if (index >= p.slots.size()) p.slots.resize(index + 1);
  BindGroupSlot& slot = p.slots[index];
  // The same group with other dynamic offsets is a change, as the offsets are part of the bind
  // command.
  const bool same = slot.group == group.shared_ && std::ranges::equal(slot.offsets, offsets);
  if (same && slot.bound_with != nullptr) return;
  if (!same) {
    slot.group = group.shared_;
    slot.offsets.assign(offsets.begin(), offsets.end());
  }
  // Only marks the slot. The bind command waits for the next draw, when the pipeline's layout is
  // known.
  slot.bound_with = nullptr;
  p.slots_changed = true;
  const BindGroupShared* raw = group.shared_.get();
  // Each group is listed once however often it is set, so `end_pass` walks its resources once. It
  // is listed when set, even if no draw follows.
  if (std::ranges::find(p.groups_seen, raw) == p.groups_seen.end()) {
    p.groups_seen.push_back(raw);
    p.groups.push_back(group.shared_);
  }
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset) {
  PassState& p = *state_->pass;
  const VkDeviceSize vk_offset = offset;
  // Recorded at once, unlike bind groups, because vertex buffers do not depend on a pipeline
  // layout.
  vkCmdBindVertexBuffers(p.commands, slot, 1, &buffer.shared_->buffer, &vk_offset);
  // Repeated calls add repeated entries; as they are all reads, the tracker merges them.
  p.buffers.emplace_back(buffer.shared_, Access{VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT,
                                                VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
                                                false});
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset) {
  PassState& p = *state_->pass;
  vkCmdBindIndexBuffer(p.commands, buffer.shared_->buffer, offset,
                       format == IndexFormat::uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
  // Noted for `end_pass`, so that an earlier copy into the buffer in this encoder is waited for
  // before indices are fetched.
  p.buffers.emplace_back(buffer.shared_, Access{VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT,
                                                VK_IMAGE_LAYOUT_UNDEFINED, false});
}

void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  PassState& p = *state_->pass;
  // y up: the viewport's bottom edge is its origin, with a negative height.
  const VkViewport viewport{x, y + height, width, -height, min_depth, max_depth};
  vkCmdSetViewport(p.commands, 0, 1, &viewport);
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  // Not flipped like the viewport: y counts from framebuffer row 0. The rectangle replaces the one
  // set from the render area and is not clamped to it.
  const VkRect2D rect{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}};
  vkCmdSetScissor(state_->pass->commands, 0, 1, &rect);
}

void RenderPass::set_stencil_reference(std::uint32_t reference) {
  // Front and back faces share one reference; it is 0 until a pass sets it.
  vkCmdSetStencilReference(state_->pass->commands, VK_STENCIL_FACE_FRONT_AND_BACK, reference);
}

void RenderPass::set_blend_constant(const Color& color) {
  const float constants[4] = {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                              static_cast<float>(color.a)};
  vkCmdSetBlendConstants(state_->pass->commands, constants);
}

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  // With no valid pipeline bound the draw is left out, and the rest of the pass goes on.
  if (state_->pass->pipeline_failed) return;
  bind_pending_groups(*state_->pass);
  vkCmdDraw(state_->pass->commands, vertex_count, instance_count, first_vertex, first_instance);
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count, std::uint32_t first_index,
                              std::int32_t base_vertex, std::uint32_t first_instance) {
  if (state_->pass->pipeline_failed) return;
  // As in `draw`, groups must be bound before the command is recorded, since it uses the state in
  // force at that point.
  bind_pending_groups(*state_->pass);
  vkCmdDrawIndexed(state_->pass->commands, index_count, instance_count, first_index, base_vertex, first_instance);
}

// --- copies

namespace {

struct LevelExtent {
  std::uint32_t width, height, depth;
};

// Each level halves the width and height but never falls below 1: 100 wide at level 3 is 12, and 5
// wide is 1. Layers are not halved. Callers check the level first, which also keeps the shift in
// range.
LevelExtent level_extent(const TextureShared& t, std::uint32_t level) {
  const Extent3d& s = t.descriptor.size;
  return {std::max(s.width >> level, 1u), std::max(s.height >> level, 1u), s.depth_or_array_layers};
}

std::expected<void, GpuError> check_texture_region(const ImageCopyTexture& copy, const Extent3d& size,
                                                   std::string_view what) {
  // Must come first, as the texture is dereferenced right below.
  if (!copy.texture) return std::unexpected(validation(fmt::format("{} without a texture", what)));
  const TextureShared& t = *copy.texture.shared_;
  if (copy.mip_level >= t.descriptor.mip_level_count) {
    return std::unexpected(validation(fmt::format("{} names mip level {} of a texture with {}", what, copy.mip_level,
                                                  t.descriptor.mip_level_count)));
  }
  if (t.descriptor.sample_count != 1) {
    return std::unexpected(validation(fmt::format("{} cannot use multisampled texture \"{}\"", what,
                                                  t.descriptor.label)));
  }
  const LevelExtent e = level_extent(t, copy.mip_level);
  // Compares with what is left instead of adding, because the sum of two 32-bit values could wrap.
  // With limit 16 and origin 10, an extent of 7 is refused, since only 6 remain.
  const auto past = [](std::uint32_t origin, std::uint32_t extent, std::uint32_t limit) {
    return origin > limit || extent > limit - origin;
  };
  if (past(copy.origin.x, size.width, e.width) || past(copy.origin.y, size.height, e.height) ||
      past(copy.origin.z, size.depth_or_array_layers, e.depth)) {
    return std::unexpected(GpuErrorCases::TextureRange{std::string(what), copy.origin.x, copy.origin.y, copy.origin.z,
                                                       size.width, size.height, size.depth_or_array_layers, e.width,
                                                       e.height, e.depth});
  }
  return {};
}

// Bytes per texel of the aspect a copy moves.
std::uint32_t copy_texel_size(const TextureShared& t, TextureAspect aspect) {
  const TextureFormat f = t.descriptor.format;
  // Stencil moves as one byte per texel, also out of a format that combines it with depth.
  if (f == TextureFormat::stencil8 || aspect == TextureAspect::stencil_only) return 1;
  if (f == TextureFormat::depth32float) return 4;
  return bytes_per_texel(f);
}

// The row pitch and rows per image after defaults were filled in, so that `region` need not repeat
// the choice.
struct BufferSpan {
  std::uint32_t bytes_per_row;
  std::uint32_t rows_per_image;
};

std::expected<BufferSpan, GpuError> check_buffer_layout(const ImageCopyBuffer& copy, const TextureShared& t,
                                                        TextureAspect aspect, const Extent3d& size,
                                                        bool row_pitch_aligned, std::string_view what) {
  const std::uint32_t texel = copy_texel_size(t, aspect);
  // Zero stands for an aspect that can't be copied. Returning here also protects the remainder by
  // `texel` below.
  if (texel == 0) {
    return std::unexpected(validation(fmt::format("{} cannot copy the {} aspect of \"{}\"", what,
                                                  format_name(t.descriptor.format), t.descriptor.label)));
  }
  const std::uint64_t row_bytes = std::uint64_t{size.width} * texel;
  // By default rows are packed tightly. At 4 bytes per texel, 100 texels give 400 bytes, which the
  // next check refuses for more than one row, so such a copy needs an explicit pitch.
  const std::uint32_t bytes_per_row = copy.layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  const std::uint32_t rows_per_image = copy.layout.rows_per_image.value_or(size.height);
  // A single row is exempt, as the pitch is never used to reach a second one.
  if (row_pitch_aligned && bytes_per_row % 256 != 0 && (size.height > 1 || size.depth_or_array_layers > 1)) {
    return std::unexpected(validation(fmt::format("{} needs bytes per row that is a multiple of 256, got {}", what,
                                                  bytes_per_row)));
  }
  if (bytes_per_row < row_bytes || rows_per_image < size.height) {
    return std::unexpected(validation(fmt::format("{} has {} bytes per row and {} rows per image for {}x{} texels",
                                                  what, bytes_per_row, rows_per_image, size.width, size.height)));
  }
  if (copy.layout.offset % texel != 0) {
    return std::unexpected(validation(fmt::format("{} starts at offset {}, not a multiple of the texel size {}",
                                                  what, copy.layout.offset, texel)));
  }
  std::uint64_t needed = 0;
  // The last row counts only its texels, not the full pitch: 10 texels of 4 bytes in 3 rows at
  // pitch 256 need 2 × 256 + 40 = 552 bytes. An empty copy needs 0 and must skip this, since its
  // size minus 1 would wrap.
  if (size.width > 0 && size.height > 0 && size.depth_or_array_layers > 0) {
    needed = std::uint64_t{bytes_per_row} * rows_per_image * (size.depth_or_array_layers - 1) +
             std::uint64_t{bytes_per_row} * (size.height - 1) + row_bytes;
  }
  const std::uint64_t buffer_size = copy.buffer.size();
  // The offset is tested first so that the subtraction can't wrap.
  if (copy.layout.offset > buffer_size || needed > buffer_size - copy.layout.offset) {
    return std::unexpected(GpuErrorCases::BufferRange{std::string(what), copy.layout.offset, needed, buffer_size});
  }
  return BufferSpan{bytes_per_row, rows_per_image};
}

// Serves both directions, as Vulkan uses one structure for them; the buffer side always comes
// first.
VkBufferImageCopy region(const ImageCopyBuffer& b, const ImageCopyTexture& t, const Extent3d& size,
                         const BufferSpan& span) {
  VkBufferImageCopy r{};
  r.bufferOffset = b.layout.offset;
  const std::uint32_t texel = copy_texel_size(*t.texture.shared_, t.aspect);
  // Vulkan wants the row length in texels: a pitch of 256 bytes at 4 bytes per texel is 64.
  r.bufferRowLength = span.bytes_per_row / texel;
  r.bufferImageHeight = span.rows_per_image;
  VkImageAspectFlags aspect = aspect_mask(t.texture.shared_->vk_format);
  // A buffer copy may name only one of depth and stencil. A combined format therefore moves its
  // depth unless stencil is asked for.
  if (t.texture.format() == TextureFormat::stencil8 || t.aspect == TextureAspect::stencil_only) {
    aspect = VK_IMAGE_ASPECT_STENCIL_BIT;
  } else if (t.aspect == TextureAspect::depth_only || (aspect & VK_IMAGE_ASPECT_DEPTH_BIT)) {
    if (aspect & VK_IMAGE_ASPECT_DEPTH_BIT) aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
  }
  // The z origin is the first array layer and the third size the number of layers, so the image
  // offset's z stays 0 and its depth 1.
  r.imageSubresource = {aspect, t.mip_level, t.origin.z, size.depth_or_array_layers};
  r.imageOffset = {static_cast<std::int32_t>(t.origin.x), static_cast<std::int32_t>(t.origin.y), 0};
  r.imageExtent = {size.width, size.height, 1};
  return r;
}

bool covers_whole(const ImageCopyTexture& t, const Extent3d& size) {
  const TextureShared& tex = *t.texture.shared_;
  const LevelExtent e = level_extent(tex, t.mip_level);
  // True only if no texel keeps its old value, which lets the copy skip zeroing. More than one
  // level rules it out, as content is tracked for the whole texture; depth and stencil formats are
  // ruled out because a copy may move only one aspect.
  return tex.descriptor.mip_level_count == 1 && t.origin.x == 0 && t.origin.y == 0 && t.origin.z == 0 &&
         size.width == e.width && size.height == e.height && size.depth_or_array_layers == e.depth &&
         (aspect_mask(tex.vk_format) & VK_IMAGE_ASPECT_COLOR_BIT);
}

bool empty(const Extent3d& size) { return size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0; }

}  // namespace

std::expected<void, GpuError> CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                                                    const Buffer& destination,
                                                                    std::uint64_t destination_offset, std::uint64_t size) {
  // The checks run before anything is recorded, so a refused copy leaves the encoder as it was,
  // with an open pass still open.
  if (source_offset > source.size() || size > source.size() - source_offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"copy source", source_offset, size, source.size()});
  }
  if (destination_offset > destination.size() || size > destination.size() - destination_offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"copy destination", destination_offset, size, destination.size()});
  }
  if (size % 4 != 0 || source_offset % 4 != 0 || destination_offset % 4 != 0) {
    return std::unexpected(validation(fmt::format("buffer copies move multiples of 4 bytes at offsets that are "
                                                  "multiples of 4, got {} bytes from {} to {}",
                                                  size, source_offset, destination_offset)));
  }
  if (source == destination) return std::unexpected(validation("a buffer cannot be copied onto itself"));
  EncoderState& s = *state_;
  // Copies can't be recorded inside rendering. The pass is ended even when the size turns out to
  // be 0.
  if (s.pass) s.end_pass();
  if (size == 0) return {};
  VkCommandBuffer cmd = s.open();
  // Both uses are registered before the copy so that their barriers come ahead of it in the
  // segment.
  s.use_buffer(cmd, source.shared_, buffer_read_access());
  s.use_buffer(cmd, destination.shared_, buffer_write_access());
  const VkBufferCopy copy{source_offset, destination_offset, size};
  vkCmdCopyBuffer(cmd, source.shared_->buffer, destination.shared_->buffer, 1, &copy);
  return {};
}

std::expected<void, GpuError> CommandEncoder::copy_buffer_to_texture(const ImageCopyBuffer& source,
                                                                     const ImageCopyTexture& destination,
                                                                     const Extent3d& size) {
  // The order matters: the layout check below dereferences the texture, and this one refuses a
  // missing texture.
  FLORN_TRY_VOID(check_texture_region(destination, size, "copy into a texture"));
  FLORN_TRY(const BufferSpan span, check_buffer_layout(source, *destination.texture.shared_, destination.aspect, size,
                                                       true, "copy from a buffer"));
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  if (empty(size)) return {};
  VkCommandBuffer cmd = s.open();
  s.use_buffer(cmd, source.buffer.shared_, buffer_read_access());
  // A partial copy counts as a read, so a texture without content is zeroed around the copied
  // region.
  s.use_texture(cmd, destination.texture.shared_, transfer_dst_access(),
                covers_whole(destination, size) ? Effect::overwrites_all : Effect::reads);
  const VkBufferImageCopy r = region(source, destination, size, span);
  vkCmdCopyBufferToImage(cmd, source.buffer.shared_->buffer, destination.texture.shared_->image,
                         VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &r);
  return {};
}

std::expected<void, GpuError> CommandEncoder::copy_texture_to_buffer(const ImageCopyTexture& source,
                                                                     const ImageCopyBuffer& destination,
                                                                     const Extent3d& size) {
  FLORN_TRY_VOID(check_texture_region(source, size, "copy from a texture"));
  FLORN_TRY(const BufferSpan span, check_buffer_layout(destination, *source.texture.shared_, source.aspect, size, true,
                                                       "copy into a buffer"));
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  if (empty(size)) return {};
  VkCommandBuffer cmd = s.open();
  // If the source was discarded or never written, the buffer receives zeros.
  s.use_texture(cmd, source.texture.shared_, transfer_src_access(), Effect::reads);
  s.use_buffer(cmd, destination.buffer.shared_, buffer_write_access());
  // The arguments are swapped compared with the copy above, as `region` takes the buffer side
  // first.
  const VkBufferImageCopy r = region(destination, source, size, span);
  vkCmdCopyImageToBuffer(cmd, source.texture.shared_->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         destination.buffer.shared_->buffer, 1, &r);
  return {};
}

std::expected<void, GpuError> CommandEncoder::copy_texture_to_texture(const ImageCopyTexture& source,
                                                                      const ImageCopyTexture& destination,
                                                                      const Extent3d& size) {
  FLORN_TRY_VOID(check_texture_region(source, size, "copy from a texture"));
  FLORN_TRY_VOID(check_texture_region(destination, size, "copy into a texture"));
  // Refused even for different levels or layers: the tracker holds one layout per texture, and
  // this copy needs the source and destination layouts at once.
  if (source.texture == destination.texture) return std::unexpected(validation("a texture cannot be copied onto itself"));
  // Formats that differ only in sRGB encoding hold the same bytes, and the copy moves them without
  // conversion.
  if (without_srgb(source.texture.format()) != without_srgb(destination.texture.format())) {
    return std::unexpected(validation(fmt::format("cannot copy {} into {}", format_name(source.texture.format()),
                                                  format_name(destination.texture.format()))));
  }
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  if (empty(size)) return {};
  VkCommandBuffer cmd = s.open();
  s.use_texture(cmd, source.texture.shared_, transfer_src_access(), Effect::reads);
  s.use_texture(cmd, destination.texture.shared_, transfer_dst_access(),
                covers_whole(destination, size) ? Effect::overwrites_all : Effect::reads);
  // All aspects of the format are moved together; the `aspect` fields of the two arguments are not
  // consulted here.
  const VkImageAspectFlags aspect = aspect_mask(source.texture.shared_->vk_format);
  VkImageCopy r{};
  r.srcSubresource = {aspect, source.mip_level, source.origin.z, size.depth_or_array_layers};
  r.srcOffset = {static_cast<std::int32_t>(source.origin.x), static_cast<std::int32_t>(source.origin.y), 0};
  r.dstSubresource = {aspect, destination.mip_level, destination.origin.z, size.depth_or_array_layers};
  r.dstOffset = {static_cast<std::int32_t>(destination.origin.x), static_cast<std::int32_t>(destination.origin.y), 0};
  r.extent = {size.width, size.height, 1};
  vkCmdCopyImage(cmd, source.texture.shared_->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 destination.texture.shared_->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &r);
  return {};
}

std::expected<void, GpuError> CommandEncoder::clear_buffer(const Buffer& buffer, std::uint64_t offset,
                                                           std::uint64_t size) {
  // Size 0 means up to the end: offset 16 in a buffer of 64 bytes clears 48. An offset past the
  // end keeps its 0 and is refused on the next line; an offset exactly at the end clears nothing.
  if (size == 0 && offset <= buffer.size()) size = buffer.size() - offset;
  if (offset > buffer.size() || size > buffer.size() - offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"clear", offset, size, buffer.size()});
  }
  if (offset % 4 != 0 || size % 4 != 0) {
    return std::unexpected(validation("buffer clears cover multiples of 4 bytes at offsets that are multiples of 4"));
  }
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  if (size == 0) return {};
  VkCommandBuffer cmd = s.open();
  s.use_buffer(cmd, buffer.shared_, buffer_write_access());
  vkCmdFillBuffer(cmd, buffer.shared_->buffer, offset, size, 0);
  return {};
}

std::expected<void, GpuError> CommandEncoder::write_timestamp(const QuerySet& set, std::uint32_t index) {
  if (!state_->device->features.timestamp_query_inside_encoders) {
    return std::unexpected(validation("timestamps on a command encoder were not requested for this device"));
  }
  if (index >= set.count()) {
    return std::unexpected(validation(fmt::format("timestamp {} is outside a query set of {}", index, set.count())));
  }
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  VkCommandBuffer cmd = s.open();
  // A query must be reset before it is written again, and resets are not allowed inside rendering,
  // which is why the pass was ended.
  vkCmdResetQueryPool(cmd, set.shared_->pool, index, 1);
  // With ALL_COMMANDS the time is taken once the commands recorded before it have finished.
  vkCmdWriteTimestamp2(cmd, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, set.shared_->pool, index);
  // The recorded commands name the pool, so the set must outlive the caller's handle.
  s.keep.push_back(set.shared_);
  return {};
}

std::expected<void, GpuError> CommandEncoder::resolve_query_set(const QuerySet& set, std::uint32_t first,
                                                                std::uint32_t count, const Buffer& destination,
                                                                std::uint64_t destination_offset) {
  // The subtraction is done only when `first` lies within the set, so neither check can wrap.
  if (first > set.count() || count > set.count() - first) {
    return std::unexpected(validation(fmt::format("queries {} to {} are outside a query set of {}", first,
                                                  std::uint64_t{first} + count, set.count())));
  }
  if ((destination.usage() & BufferUsage::query_resolve) == 0) {
    return std::unexpected(validation("the destination buffer was not created for query resolves"));
  }
  if (destination_offset % 256 != 0) {
    return std::unexpected(validation(fmt::format("query resolves start at a multiple of 256, got {}",
                                                  destination_offset)));
  }
  // Each result is one 64-bit value, so 3 queries need 24 bytes.
  const std::uint64_t bytes = std::uint64_t{count} * 8;
  if (destination_offset > destination.size() || bytes > destination.size() - destination_offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"query resolve", destination_offset, bytes, destination.size()});
  }
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  if (count == 0) return {};
  VkCommandBuffer cmd = s.open();
  s.use_buffer(cmd, destination.shared_, buffer_write_access());
  // The wait flag holds the copy back until each result is available, so every query in the range
  // must have been written, or the wait may never end.
  vkCmdCopyQueryPoolResults(cmd, set.shared_->pool, first, count, destination.shared_->buffer, destination_offset, 8,
                            VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
  s.keep.push_back(set.shared_);
  return {};
}

CommandBuffer CommandEncoder::finish() {
  EncoderState& s = *state_;
  if (s.pass) s.end_pass();
  // Opens a segment if none is open, so even an encoder without commands ends with one that
  // carries the barrier below.
  VkCommandBuffer cmd = s.open();
  // Whatever the GPU wrote becomes visible to mapped reads once the
  // submission completes.
  VkMemoryBarrier2 host{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  host.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  host.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  host.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
  host.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
  emit(cmd, {}, true, host);
  vkEndCommandBuffer(cmd);
  s.current = VK_NULL_HANDLE;
  s.finished = true;
  auto shared = std::make_shared<CommandBufferShared>();
  // The state moves into the command buffer, so the encoder can't record or finish again.
  shared->state = std::move(state_);
  return CommandBuffer{std::move(shared)};
}

}  // namespace florn::gpu
