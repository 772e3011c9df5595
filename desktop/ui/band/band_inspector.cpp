// The inspector's rebuild: a whole-model comparison first, then only the
// sections whose fingerprint changed are built again, and of those only the
// rows whose hash changed; the others keep their nodes, role entries,
// controls and captured looks.

#include <algorithm>
#include <bit>
#include <span>
#include <unordered_set>

#include "domain/scene/appearance_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

namespace band_detail {

domain::Scene fresh_scene(BandKind kind);

std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6U) + (seed >> 2U);
  return seed;
}

std::uint64_t text_hash(std::string_view text) {
  Fingerprint fp;
  fp.write(text);
  return fp.finish();
}

// Drops a section that no longer applies: its node leaves the scene.
bool keep_section(domain::Scene& scene, const SectionRecord& record, const std::vector<std::string>& keys,
                  bool& changed) {
  if (std::ranges::find(keys, record.key) != keys.end()) return true;
  if (scene.node(record.node) != nullptr) {
    auto removed = scene.remove(record.node);
    if (!removed) chrome_fault("invalid inspector removal: " + removed.error().message());
  }
  changed = true;
  return false;
}

// Makes the section under `node` in `scene` what `fresh` holds under the
// same id, writing only the nodes that differ, when both trees have the same
// shape (the same ids with the same children everywhere); false, with
// nothing changed, when they do not. A drag or a typed value changes a few
// texts of a section: its other nodes stay as they are stored. The nodes
// `kept` (rows the build left empty) stay as they are, with all below them.
bool patch_section(domain::Scene& scene, const domain::Scene& fresh, const NodeId& node,
                   std::span<const NodeId> kept = {}) {
  std::vector<const domain::Node*> changed;
  std::vector<NodeId> pending{node};
  // A well-formed tree lists each node once; the bound ends a malformed one.
  std::size_t budget = fresh.nodes().size();
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    if (std::ranges::find(kept, id) != kept.end()) continue;
    const domain::Node* mine = scene.node(id);
    const domain::Node* theirs = fresh.node(id);
    if (mine == nullptr || theirs == nullptr || mine->children != theirs->children || budget-- == 0) return false;
    if (!(*mine == *theirs)) changed.push_back(theirs);
    pending.insert(pending.end(), theirs->children.begin(), theirs->children.end());
  }
  for (const domain::Node* theirs : changed) {
    auto edited = scene.edit_node(theirs->id, [theirs](domain::Node& stored) { stored = *theirs; });
    if (!edited) chrome_fault("invalid inspector patch: " + edited.error().message());
  }
  return true;
}

}  // namespace band_detail

std::uint64_t section_fingerprint(const inspector::SelectionModel& model, std::string_view key, bool dark,
                                  const inspector::DisclosureMap& disclosures, const inspector::ListOffsets& offsets,
                                  const NodeId& disclosure) {
  std::uint64_t hash = band_detail::mix(model.section_hash(key, dark), 280);
  if (key == "effects" || key == "prototype") {
    // Order-free: the map's iteration order carries no meaning.
    std::uint64_t entries = 0;
    for (const auto& [id, open] : disclosures) {
      entries += band_detail::mix(band_detail::text_hash(id.to_string()), open ? 1 : 2);
    }
    hash = band_detail::mix(hash, entries);
  }
  if (key == "component") {
    const auto it = offsets.find(role_id("inspector/component/overrides"));
    hash = band_detail::mix(hash, it == offsets.end() ? 0x5eedULL : std::bit_cast<std::uint32_t>(it->second));
  }
  const auto it = disclosures.find(disclosure);
  return band_detail::mix(hash, it == disclosures.end() || it->second ? 1 : 0);
}

std::vector<std::string> inspector_keys(const inspector::SelectionModel& model, bool prototype_mode) {
  std::vector<std::string> keys{"name"};
  for (const std::string_view key : model.section_list(prototype_mode)) {
    if (!prototype_mode || key == "prototype") keys.emplace_back(key);
  }
  return keys;
}

void order_sections(std::vector<SectionRecord>& sections, const std::vector<std::string>& order) {
  const auto position = [&](const SectionRecord& record) -> std::ptrdiff_t {
    const auto it = std::ranges::find(order, record.key);
    return it == order.end() ? -1 : it - order.begin();
  };
  std::ranges::stable_sort(sections, {}, position);
}

bool Band::rebuild_inspector(const BandModel& next, const Resources& resources) {
  if (!needs_rebuild && model && *model == next) return false;
  end_stack_drag();
  needs_rebuild = false;
  if (!next.selection) return false;
  const inspector::SelectionModel& selection = *next.selection;
  const bool theme_changed = !model || model->dark != next.dark;
  if (theme_changed) icons = IconCache{};
  const Palette colours = Palette::of(next.dark);
  const NodeId column = role_id("inspector");
  // Whether nodes left the scene: only then can role entries and looks of
  // other sections have lost their nodes.
  bool removed = false;
  if (theme_changed || sections.empty()) {
    removed = true;
    scene = band_detail::fresh_scene(kind);
    roles.clear();
    visuals.clear();
    applied_looks.clear();
    sections.clear();
    Builder builder(scene, roles, colours);
    builder.frame(scene.root(), "inspector", domain::LayoutDirection::Vertical, 280.0F, 0.0F, 16.0F);
    (void)domain::set_fill(scene, column, {colours.solid(Token::Sidebar)});
  }

  const std::vector<std::string> keys = inspector_keys(selection, next.prototype_mode);
  bool changed = false;
  removed = std::erase_if(sections, [&](const SectionRecord& record) {
              return !band_detail::keep_section(scene, record, keys, changed);
            }) > 0 ||
            removed;
  std::vector<NodeId> rebuilt_roles;

  bool edited_rebuilt = false;
  for (const std::string& key : keys) {
    auto record = std::ranges::find(sections, key, &SectionRecord::key);
    const std::string role = inspector::section_role(key);
    const NodeId disclosure = record != sections.end() ? record->disclosure : role_id(role + "/disclosure");
    const std::uint64_t fingerprint =
        section_fingerprint(selection, key, next.dark, disclosures, scroll_offsets, disclosure);
    if (record != sections.end() && record->fingerprint == fingerprint) continue;
    const NodeId node = role_id(role);
    const bool shown = scene.node(node) != nullptr;
    // The rows of the shown section whose hashes are the same again are
    // kept as they are: the build makes only their own nodes, empty.
    const std::vector<inspector::SelectionModel::RowHash> row_hashes = selection.row_hashes(key);
    const auto row_hash = [&](std::string_view row) -> const inspector::SelectionModel::RowHash* {
      const auto it = std::ranges::find(row_hashes, row, &inspector::SelectionModel::RowHash::row);
      return it == row_hashes.end() ? nullptr : &*it;
    };
    inspector::RowPlan plan;
    if (record != sections.end() && shown) {
      for (const RowRecord& row : record->rows) {
        const auto* now = row_hash(row.row);
        if (now != nullptr && now->hash == row.hash) plan.kept.push_back(now->row);
      }
    }
    // Sized for what the section held last time, which a value change does
    // not alter: the lists are not grown step by step.
    Roles section_roles;
    inspector::InspectorControls built;
    if (record != sections.end()) {
      section_roles.reserve(record->roles.size());
      built.reserve(record->controls.size());
    }
    const auto build = [&](domain::Scene& into) {
      Builder builder(into, section_roles, colours);
      inspector::build_sections({builder, column, selection, disclosures, built, inspector::Icons{icons, resources},
                                 &scroll_offsets, &plan},
                                key);
    };
    // A section shown before is built aside and written over the shown one
    // where only some of its nodes differ; one whose rows came or went
    // replaces the old whole, and a new one is built in place. A section
    // written over keeps the scene it was built in: its nodes equal the
    // shown ones and were just made, which makes reading them for the looks
    // cheaper than reading the shown ones.
    std::optional<domain::Scene> aside;
    if (!shown) {
      build(scene);
    } else {
      const auto build_aside = [&] {
        aside = band_detail::fresh_scene(kind);
        Roles aside_roles;
        Builder(*aside, aside_roles, colours)
            .frame(aside->root(), "inspector", domain::LayoutDirection::Vertical, 280.0F, 0.0F, 16.0F);
        build(*aside);
      };
      build_aside();
      std::vector<NodeId> kept_nodes;
      for (const std::string_view row : plan.kept) kept_nodes.push_back(role_id(role + "/" + std::string(row)));
      bool patched = band_detail::patch_section(scene, *aside, node, kept_nodes);
      if (!patched && !plan.kept.empty()) {
        // Other rows came or went: the section is built whole after all.
        section_roles = Roles{};
        built.clear();
        plan = {};
        build_aside();
        patched = band_detail::patch_section(scene, *aside, node);
      }
      if (!patched) {
        removed = true;
        auto taken_out = scene.remove(node);
        if (!taken_out) chrome_fault("invalid inspector removal: " + taken_out.error().message());
        auto taken = aside->remove(node);
        if (!taken) chrome_fault("invalid inspector section: " + taken.error().message());
        auto restored = scene.restore(std::move(*taken));
        if (!restored) chrome_fault("invalid inspector section: " + restored.error().message());
        aside.reset();
      }
    }
    const domain::Scene& built_in = aside ? *aside : scene;
    // The kept rows' controls and entries are taken over from the section
    // as it was.
    const auto kept_row = [&](std::string_view row) -> const RowRecord* {
      if (!plan.keeps(row)) return nullptr;
      const auto it = std::ranges::find(record->rows, row, &RowRecord::row);
      return it == record->rows.end() ? nullptr : &*it;
    };
    std::vector<NodeId> kept_roles;
    for (const std::string_view row : plan.kept) {
      if (const RowRecord* old = kept_row(row)) kept_roles.insert(kept_roles.end(), old->roles.begin(), old->roles.end());
    }
    std::ranges::sort(kept_roles);
    // The entries of the section as it was that its build no longer made
    // go; the others are written over below.
    if (record != sections.end()) {
      for (const NodeId& id : record->roles) {
        if (section_roles.get(id) == nullptr && !std::ranges::binary_search(kept_roles, id)) roles.remove(id);
      }
    }
    SectionRecord fresh{{}, key, {}, node, disclosure, fingerprint, {}};
    fresh.controls.reserve(record != sections.end() ? record->controls.size() : built.size());
    fresh.roles.reserve(section_roles.size() + kept_roles.size());
    std::unordered_set<NodeId> focusable;
    const auto take_built = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) {
        inspector::InspectorControl& control = built[i];
        const bool scrub = std::holds_alternative<ControlAction::ScrubNumber>(control.action.kind);
        fresh.controls.push_back({std::move(control.action), control.node, control.enabled && !scrub});
        if (fresh.controls.back().focusable) focusable.insert(control.node);
      }
    };
    std::size_t taken = 0;
    for (const inspector::RowPlan::Span& span : plan.spans) {
      take_built(taken, span.begin);
      taken = span.end;
      const auto* hash = row_hash(span.row);
      if (hash == nullptr) {
        take_built(span.begin, span.end);
        continue;
      }
      RowRecord row{std::string(span.row), hash->hash, fresh.controls.size(), 0, {}};
      if (const RowRecord* old = kept_row(span.row)) {
        fresh.controls.insert(fresh.controls.end(), record->controls.begin() + static_cast<std::ptrdiff_t>(old->begin),
                              record->controls.begin() + static_cast<std::ptrdiff_t>(old->end));
        row.roles = old->roles;
      } else {
        take_built(span.begin, span.end);
        const NodeId row_node = role_id(role + "/" + row.row);
        for (const NodeId& id : built_in.subtree(row_node)) {
          if (id != row_node && section_roles.get(id) != nullptr) row.roles.push_back(id);
        }
      }
      row.end = fresh.controls.size();
      fresh.rows.push_back(std::move(row));
    }
    take_built(taken, built.size());
    // Only the section's built controls: the kept sections and rows keep the
    // looks captured when they were built, and capturing across every role
    // cost more than the section's own build.
    for (auto& [id, look] : Visual::capture_all(built_in, section_roles, focusable)) {
      visuals.insert_or_assign(id, std::move(look));
    }
    if (editing && section_roles.get(editing_id) != nullptr) edited_rebuilt = true;
    for (auto& [id, entry] : section_roles.release()) {
      fresh.roles.push_back(id);
      // The section's nodes were written over with their resting looks:
      // each of its built controls is applied again.
      applied_looks.erase(id);
      roles.insert(id, std::move(entry));
    }
    rebuilt_roles.insert(rebuilt_roles.end(), fresh.roles.begin(), fresh.roles.end());
    fresh.roles.insert(fresh.roles.end(), kept_roles.begin(), kept_roles.end());
    if (record != sections.end()) {
      *record = std::move(fresh);
    } else {
      sections.push_back(std::move(fresh));
    }
    changed = true;
  }
  model = next.clone();
  if (!changed) return false;

  order_sections(sections, keys);
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const domain::Node* parent = scene.node(column);
    if (parent != nullptr && k < parent->children.size() && parent->children[k] == sections[k].node) continue;
    auto moved = scene.reparent(sections[k].node, column, k);
    if (!moved) chrome_fault("invalid inspector order: " + moved.error().message());
  }
  roles.insert(column, RoleEntry::named("inspector", RoleKind::Plain));
  controls.clear();
  for (const SectionRecord& record : sections) controls.insert(controls.end(), record.controls.begin(), record.controls.end());
  if (removed) {
    std::erase_if(visuals, [&](const auto& entry) { return scene.node(entry.first) == nullptr; });
    std::erase_if(applied_looks, [&](const auto& entry) { return scene.node(entry.first) == nullptr; });
    std::vector<NodeId> gone;
    for (const auto& [id, entry] : roles.entries()) {
      if (scene.node(id) == nullptr) gone.push_back(id);
    }
    for (const NodeId& id : gone) roles.remove(id);
  } else {
    // Sections written over in place: only their own entries can lack a
    // node (a part their build took away again).
    for (const NodeId& id : rebuilt_roles) {
      if (scene.node(id) != nullptr) continue;
      roles.remove(id);
      visuals.erase(id);
      applied_looks.erase(id);
    }
  }
  focus_order.clear();
  for (const Control& control : controls) {
    if (control.focusable) focus_order.push_back(control.node);
  }
  refocus_after_rebuild();
  needs_layout = true;
  if (editing && edited_rebuilt) sync_field_text(editing_id);
  apply_visual_states();
  return true;
}

}  // namespace florn::ui
