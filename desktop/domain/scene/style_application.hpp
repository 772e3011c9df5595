#pragma once
// Style application: a scene's style references, and the colour styles its
// text spans name, written into plain node properties, with the active
// theme's values laid over the document's styles by name and kind. Start
// with `styles::applied`; its steps are exposed for callers that update a
// drawn scene node by node or bake one style into a node.

#include <optional>

#include "base/hash/siphash.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/maybe_owned_scene.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/themes/theme.hpp"

namespace florn::domain::styles {

// The scene itself when no node names a style; otherwise a copy with every
// resolvable reference written into its node. Missing styles, styles of the
// wrong kind and values a setter refuses are passed over, so a scene with
// dangling references still draws with its stored properties. Never fails;
// never changes `scene`.
[[nodiscard]] MaybeOwnedScene applied(const Scene& scene, const Styles& table, const Theme* theme);

// Writes every slot reference of `node` in slot order. Answers whether a
// theme value was used; each one used is fed to `theme_stream`. A missing
// node writes nothing.
bool apply_node_styles(Scene& scene, const NodeId& node, const Styles& table, const Theme* theme,
                       base::SipHasher13& theme_stream);

// For a text node, gives each span that names a colour style that style's
// first colour. Answers whether a theme value was used.
bool apply_span_color_styles(Scene& scene, const NodeId& node, const Styles& table, const Theme* theme,
                             base::SipHasher13& theme_stream);

// Writes `value` into the node's `slot`: the fill, every span's text style,
// the effects, every stroke's paints, or the colour of spans without a
// colour style of their own. A value of another kind than the slot takes,
// a node that cannot wear the slot and a setter's refusal write nothing.
void apply_style_value(Scene& scene, const NodeId& node, StyleKind slot, const StyleValue& value);

// The first colour of a colour value: from the first paint that has one, a
// solid colour, a gradient's first stop or a mesh's first point. None for
// other kinds and for paints without a colour.
[[nodiscard]] std::optional<Rgba> first_color(const StyleValue& value);

}  // namespace florn::domain::styles
