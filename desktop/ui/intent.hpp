#pragma once
// `Intent`: what a person asked for in a panel, as a plain value the band
// host turns into a command; and `ControlAction`, what an inspector control
// does when used. No variant refers back to a chrome scene; "no intent" is
// an empty optional, never a variant.

#include <array>
#include <iosfwd>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/preferences/theme_choice.hpp"
#include "base/variant/alternative.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "ui/events.hpp"
#include "ui/field_property.hpp"
#include "ui/intent_code.hpp"

namespace florn::ui {

using domain::NodeId;

struct ChoiceOption;

// What a paint-list edit does to one paint.
enum class PaintListAction : std::uint8_t { SetEnabled = 0, Remove = 1, Opacity = 5 };

struct Intent {
#define FLORN_UI_EQ(T) friend bool operator==(const T&, const T&) = default
  // Tools, modes and the top bar.
  struct SetTool { std::uint8_t tool = 0; FLORN_UI_EQ(SetTool); };
  struct SetShapeTool { std::uint8_t shape = 0; FLORN_UI_EQ(SetShapeTool); };
  struct PlaceImage { FLORN_UI_EQ(PlaceImage); };
  struct SetMode { std::uint8_t mode = 0; FLORN_UI_EQ(SetMode); };
  struct OpenProjectMenu { FLORN_UI_EQ(OpenProjectMenu); };
  struct OpenBreadcrumbParent { FLORN_UI_EQ(OpenBreadcrumbParent); };
  struct ControlActivated { NodeId control; FLORN_UI_EQ(ControlActivated); };
  // Layers, scenes and the left panel's catalogues.
  struct SelectLayer { std::uint64_t scene = 0; NodeId node; std::uint32_t modifiers = 0; FLORN_UI_EQ(SelectLayer); };
  struct RenameLayer { std::string name; std::uint64_t scene = 0; NodeId node; FLORN_UI_EQ(RenameLayer); };
  struct MoveLayer {
    std::uint8_t placement = 0;  // 0 append to parent, 1 before the sibling
    NodeId sibling;
    bool has_parent = false;
    NodeId parent;
    std::uint64_t scene = 0;
    NodeId dragged;
    FLORN_UI_EQ(MoveLayer);
  };
  struct SetLayerVisible { std::uint64_t scene = 0; NodeId node; bool visible = false; FLORN_UI_EQ(SetLayerVisible); };
  struct SetLayerLocked { std::uint64_t scene = 0; NodeId node; bool locked = false; FLORN_UI_EQ(SetLayerLocked); };
  struct ExpandLayer { std::uint64_t scene = 0; NodeId node; bool expanded = false; FLORN_UI_EQ(ExpandLayer); };
  struct SelectScene { std::uint64_t scene = 0; std::uint64_t index = 0; FLORN_UI_EQ(SelectScene); };
  struct SwitchLeftPanelTab { std::uint8_t tab = 0; FLORN_UI_EQ(SwitchLeftPanelTab); };
  struct SearchComponents { std::string query; FLORN_UI_EQ(SearchComponents); };
  struct PlaceComponent { std::uint64_t index = 0; FLORN_UI_EQ(PlaceComponent); };
  struct AttachLibrary { std::uint64_t index = 0; FLORN_UI_EQ(AttachLibrary); };
  struct DetachLibrary { std::uint64_t index = 0; FLORN_UI_EQ(DetachLibrary); };
  struct OpenAttachLibrary { FLORN_UI_EQ(OpenAttachLibrary); };
  struct BeginGesture { FLORN_UI_EQ(BeginGesture); };
  struct CommitGesture { FLORN_UI_EQ(CommitGesture); };
  struct AbortGesture { FLORN_UI_EQ(AbortGesture); };
  // Menus, popups and disclosure.
  struct Unavailable { FLORN_UI_EQ(Unavailable); };
  struct OpenChoiceMenu {
    std::vector<ChoiceOption> options;
    NodeId field;
    friend bool operator==(const OpenChoiceMenu&, const OpenChoiceMenu&);
  };
  struct ToggleDisclosure { NodeId disclosure; FLORN_UI_EQ(ToggleDisclosure); };
  struct OpenFontPicker { FLORN_UI_EQ(OpenFontPicker); };
  struct OpenColourPicker { FLORN_UI_EQ(OpenColourPicker); };
  struct OpenTransitionPopup { std::uint64_t interaction = 0; std::uint8_t transition = 0; NodeId field; FLORN_UI_EQ(OpenTransitionPopup); };
  struct OpenScrollPositionPopup {
    std::uint8_t kind = 0;
    std::uint8_t edge = 0;
    std::uint8_t until = 0;
    float offset = 0.0F;
    NodeId field;
    FLORN_UI_EQ(OpenScrollPositionPopup);
  };
  struct OpenDevicePicker {
    std::vector<std::string> results;
    std::string search;
    std::optional<std::string> model;
    std::uint64_t row = 0;
    NodeId field;
    FLORN_UI_EQ(OpenDevicePicker);
  };
  struct OpenBackgroundPicker { FLORN_UI_EQ(OpenBackgroundPicker); };
  // Geometry and appearance.
  struct SetPosition { std::optional<float> x; std::optional<float> y; FLORN_UI_EQ(SetPosition); };
  struct SetSize { std::optional<float> width; std::optional<float> height; FLORN_UI_EQ(SetSize); };
  struct SetProportionalSize { std::uint8_t axis = 0; float value = 0.0F; FLORN_UI_EQ(SetProportionalSize); };
  struct SetRotation { float degrees = 0.0F; FLORN_UI_EQ(SetRotation); };
  struct SetOpacity { float fraction = 0.0F; FLORN_UI_EQ(SetOpacity); };
  struct SetCornerRadius { bool per_corner = false; std::uint8_t corner = 0; float value = 0.0F; FLORN_UI_EQ(SetCornerRadius); };
  struct SetSizeBound { bool present = false; float value = 0.0F; std::uint8_t axis = 0; std::uint8_t bound = 0; FLORN_UI_EQ(SetSizeBound); };
  struct SetSizingMode { std::uint8_t axis = 0; std::uint8_t mode = 0; FLORN_UI_EQ(SetSizingMode); };
  struct SetShapeField { float value = 0.0F; ShapeField field = ShapeField::Start; FLORN_UI_EQ(SetShapeField); };
  struct Align { std::uint8_t edge = 0; FLORN_UI_EQ(Align); };
  struct Distribute { std::uint8_t axis = 0; FLORN_UI_EQ(Distribute); };
  struct Flip { bool vertical = false; FLORN_UI_EQ(Flip); };
  struct SetProportional { bool on = false; FLORN_UI_EQ(SetProportional); };
  struct SetConstraints { std::uint8_t horizontal = 5; std::uint8_t vertical = 5; FLORN_UI_EQ(SetConstraints); };
  struct RenameSelection { std::string name; FLORN_UI_EQ(RenameSelection); };
  // The selection's appearance flags and blend mode (the scene's order).
  struct SetBlendMode { std::uint8_t mode = 0; FLORN_UI_EQ(SetBlendMode); };
  struct SetVisible { bool on = false; FLORN_UI_EQ(SetVisible); };
  struct SetLocked { bool on = false; FLORN_UI_EQ(SetLocked); };
  struct SetMask { bool on = false; FLORN_UI_EQ(SetMask); };
  struct SetClipsContent { bool on = false; FLORN_UI_EQ(SetClipsContent); };
  struct DetachInstance { FLORN_UI_EQ(DetachInstance); };
  // Auto layout and text.
  struct SetAutoLayout { std::uint8_t selector = 0; std::uint8_t data = 0; float value = 0.0F; FLORN_UI_EQ(SetAutoLayout); };
  struct SetTextStyle { std::uint8_t sub_kind = 0; float value = 0.0F; FLORN_UI_EQ(SetTextStyle); };
  struct SetTextOption { std::uint8_t property = 0; std::string key; std::uint8_t value = 0; FLORN_UI_EQ(SetTextOption); };
  // Paints, strokes and effects.
  struct AddFill { std::uint64_t count = 0; FLORN_UI_EQ(AddFill); };
  struct AddStroke { std::uint64_t count = 0; FLORN_UI_EQ(AddStroke); };
  struct AddEffect { domain::Effect effect; FLORN_UI_EQ(AddEffect); };
  struct EditPaint { std::uint64_t list = 0; std::uint64_t owner = 0; std::uint64_t index = 0; FLORN_UI_EQ(EditPaint); };
  struct EditAngularGradient { std::uint64_t list = 0; std::uint64_t owner = 0; std::uint64_t index = 0; FLORN_UI_EQ(EditAngularGradient); };
  struct EditMeshGradient { std::uint64_t list = 0; std::uint64_t owner = 0; std::uint64_t index = 0; FLORN_UI_EQ(EditMeshGradient); };
  // `list` (the first target word) picks the paint list; `enabled` is read
  // by SetEnabled, `fraction` by Opacity.
  struct EditPaintList {
    std::uint64_t list = 0;
    PaintListAction action = PaintListAction::SetEnabled;
    bool enabled = false;
    float fraction = 0.0F;
    std::uint64_t owner = 0;
    std::uint64_t index = 0;
    FLORN_UI_EQ(EditPaintList);
  };
  struct EditStroke { std::uint8_t sub_kind = 0; float value = 0.0F; std::vector<float> list; std::uint64_t index = 0; FLORN_UI_EQ(EditStroke); };
  // `action` is (parameter × 256) + 4 for a number parameter; the other
  // actions of an effect row use their own small codes.
  struct EditEffect { std::uint32_t action = 0; float value = 0.0F; std::uint64_t index = 0; FLORN_UI_EQ(EditEffect); };
  // Styles.
  struct ApplyStyle { std::uint64_t index = 0; FLORN_UI_EQ(ApplyStyle); };
  struct DetachStyle { std::uint8_t kind = 0; FLORN_UI_EQ(DetachStyle); };
  struct CreateStyle { std::string name; std::uint8_t kind = 0; FLORN_UI_EQ(CreateStyle); };
  struct SetStyleName { std::string text; std::uint64_t target = 0; FLORN_UI_EQ(SetStyleName); };
  // Export.
  struct AddExport { FLORN_UI_EQ(AddExport); };
  struct EditExport { std::uint8_t sub_kind = 0; float value = 0.0F; std::optional<std::string> text; std::uint64_t index = 0; FLORN_UI_EQ(EditExport); };
  struct ChooseExportDestination { std::uint64_t index = 0; FLORN_UI_EQ(ChooseExportDestination); };
  struct SetExportPath { std::string text; std::uint64_t target = 0; FLORN_UI_EQ(SetExportPath); };
  struct SetReplaceExisting { bool on = false; FLORN_UI_EQ(SetReplaceExisting); };
  struct RunExport { std::uint64_t index = 0; FLORN_UI_EQ(RunExport); };
  // Component instance.
  struct SwapComponent { std::uint64_t index = 0; FLORN_UI_EQ(SwapComponent); };
  struct ResetOverride { std::uint64_t index = 0; FLORN_UI_EQ(ResetOverride); };
  struct ResetAllOverrides { FLORN_UI_EQ(ResetAllOverrides); };
  struct OpenMainComponent { FLORN_UI_EQ(OpenMainComponent); };
  // Prototype.
  struct EditInteraction { std::uint8_t kind = 0; std::uint64_t value = 0; std::uint64_t target = 0; std::uint64_t interaction = 0; FLORN_UI_EQ(EditInteraction); };
  struct EditPrototypeDevice { std::uint8_t kind = 0; std::string text; std::uint8_t value = 0; FLORN_UI_EQ(EditPrototypeDevice); };
  struct SetScrollOverflow { std::uint8_t axis = 0; FLORN_UI_EQ(SetScrollOverflow); };
  struct EditScrollBehaviour { std::uint8_t kind = 0; std::uint8_t value = 0; std::optional<NodeId> node; FLORN_UI_EQ(EditScrollBehaviour); };
  struct EditScrollPosition { std::uint8_t kind = 0; float value = 0.0F; FLORN_UI_EQ(EditScrollPosition); };
  // Bands: menus, scrolling lists and stack reordering.
  struct CloseMenu { FLORN_UI_EQ(CloseMenu); };
  // A row of a text field's Cut, Copy and Paste menu: the key the field
  // takes as pressed with the command key (a named key, or `text`).
  struct MenuKey { KeyName key = KeyName::Typed; std::string text; FLORN_UI_EQ(MenuKey); };
  struct ScrollOverrides { NodeId list; float offset = 0.0F; FLORN_UI_EQ(ScrollOverrides); };
  struct ReorderFills { std::uint64_t from = 0; std::uint64_t to = 0; FLORN_UI_EQ(ReorderFills); };
  struct ReorderStrokes { std::uint64_t from = 0; std::uint64_t to = 0; FLORN_UI_EQ(ReorderStrokes); };
  struct ReorderEffects { std::uint64_t from = 0; std::uint64_t to = 0; FLORN_UI_EQ(ReorderEffects); };
  // A canvas context-menu row: the window's 24-byte context (checked again
  // when the row is picked) and the action index; the second form is the
  // row of an action that is not available.
  struct ContextAction { std::array<std::uint8_t, 24> context{}; std::uint8_t action = 0; FLORN_UI_EQ(ContextAction); };
  struct ContextActionDisabled { std::array<std::uint8_t, 24> context{}; std::uint8_t action = 0; FLORN_UI_EQ(ContextActionDisabled); };
  // A context menu anchored at `anchor`; inert items carry `Unavailable`.
  struct ShowContextMenu {
    std::vector<ChoiceOption> items;
    NodeId anchor;
    friend bool operator==(const ShowContextMenu&, const ShowContextMenu&);
  };
  // The welcome window: new project, open, recents, folder grant, recovery.
  struct NewProject { FLORN_UI_EQ(NewProject); };
  struct OpenDocument { FLORN_UI_EQ(OpenDocument); };
  struct ConnectAgent { FLORN_UI_EQ(ConnectAgent); };
  struct OpenRecent { std::uint64_t index = 0; FLORN_UI_EQ(OpenRecent); };
  struct OfferGrant { FLORN_UI_EQ(OfferGrant); };
  struct ChooseFolder { std::string name; FLORN_UI_EQ(ChooseFolder); };
  struct ProjectNameEdited { std::string name; FLORN_UI_EQ(ProjectNameEdited); };
  struct CreateProject { std::string name; FLORN_UI_EQ(CreateProject); };
  struct CancelWelcome { FLORN_UI_EQ(CancelWelcome); };
  struct ConfirmGrant { FLORN_UI_EQ(ConfirmGrant); };
  struct OpenRecovered { FLORN_UI_EQ(OpenRecovered); };
  struct OpenSaved { FLORN_UI_EQ(OpenSaved); };
  struct KeepBoth { FLORN_UI_EQ(KeepBoth); };
  // The settings window.
  struct SetTheme { application::ThemeChoice theme; FLORN_UI_EQ(SetTheme); };
  struct CloseSettings { FLORN_UI_EQ(CloseSettings); };
  // The prototype popup's choices.
  struct ChooseDevice { std::optional<std::string> device; FLORN_UI_EQ(ChooseDevice); };  // none: "Screen only"
  struct SetScrollPosition { domain::ScrollPosition position; FLORN_UI_EQ(SetScrollPosition); };
  struct SetInteractionField { std::uint64_t interaction = 0; std::uint8_t field = 0; std::uint64_t value = 0; FLORN_UI_EQ(SetInteractionField); };
  // The project menu (with the welcome window's NewProject and OpenRecent)
  // and the tool flyouts.
  struct OpenProject { FLORN_UI_EQ(OpenProject); };
  struct SaveProject { FLORN_UI_EQ(SaveProject); };
  struct OpenSettings { FLORN_UI_EQ(OpenSettings); };
  struct ChooseShape { std::uint8_t shape = 0; FLORN_UI_EQ(ChooseShape); };  // 0 rectangle … 4 line
  struct ChooseMoveTool { FLORN_UI_EQ(ChooseMoveTool); };
  struct ChooseScaleTool { FLORN_UI_EQ(ChooseScaleTool); };
  // The agent panel: the model menu and its effort submenu.
  struct ChooseModel { std::uint64_t row = 0; FLORN_UI_EQ(ChooseModel); };
  struct ChooseAgentModel { std::uint8_t slot = 0; std::uint64_t row = 0; FLORN_UI_EQ(ChooseAgentModel); };  // slot 1 to 3
  struct SetEffort { std::uint8_t level = 0; FLORN_UI_EQ(SetEffort); };  // 0 Low … 4 Max
  struct SetParallelCount { std::uint8_t count = 1; FLORN_UI_EQ(SetParallelCount); };  // 1 to 4
  struct SetParallelMode { std::uint8_t mode = 0; FLORN_UI_EQ(SetParallelMode); };  // 0 split, 1 side by side
  struct AddProviders { FLORN_UI_EQ(AddProviders); };
  struct BeginDrag { FLORN_UI_EQ(BeginDrag); };
  struct EndDrag { FLORN_UI_EQ(EndDrag); };
  struct CancelDrag { FLORN_UI_EQ(CancelDrag); };
  // The zoom menu.
  struct ZoomToFit { FLORN_UI_EQ(ZoomToFit); };
  struct ZoomToSelection { FLORN_UI_EQ(ZoomToSelection); };
  struct ZoomToActualSize { FLORN_UI_EQ(ZoomToActualSize); };
  // The omnibar's context row and skill menu.
  struct RemoveContextItem { NodeId node; FLORN_UI_EQ(RemoveContextItem); };
  struct ClearSkill { FLORN_UI_EQ(ClearSkill); };
  struct ChooseSkill { std::string id; FLORN_UI_EQ(ChooseSkill); };
  // The conversation band.
  struct DismissThread { FLORN_UI_EQ(DismissThread); };
  struct StopTurn { std::string turn; FLORN_UI_EQ(StopTurn); };
  // 0 allow, 1 deny, 2 always allow.
  struct AnswerApproval { std::string approval; std::uint8_t answer = 0; FLORN_UI_EQ(AnswerApproval); };
  // The onboarding screen. The key is a secret: `describe` never shows it.
  struct ConnectProvider { std::uint64_t provider = 0; FLORN_UI_EQ(ConnectProvider); };
  struct SaveProviderKey { std::uint64_t provider = 0; std::string key; FLORN_UI_EQ(SaveProviderKey); };
  struct FinishOnboarding { FLORN_UI_EQ(FinishOnboarding); };
  struct OpenOnboarding { FLORN_UI_EQ(OpenOnboarding); };
#undef FLORN_UI_EQ

  // The kinds in the order of `FLORN_UI_INTENT_KINDS` (ui/intent_code.hpp):
  // an alternative's index is its code.
#define FLORN_UI_INTENT_FIRST(name) name
#define FLORN_UI_INTENT_NEXT(name) , name
  using Kind = std::variant<FLORN_UI_INTENT_KINDS(FLORN_UI_INTENT_FIRST, FLORN_UI_INTENT_NEXT)>;
#undef FLORN_UI_INTENT_NEXT
#undef FLORN_UI_INTENT_FIRST

  // The code of alternative `T`.
  template <typename T>
    requires base::AlternativeOf<T, Kind>
  static constexpr IntentCode kCodeOf = static_cast<IntentCode>(base::kAlternativeIndex<T, Kind>);

  Kind kind;

  // Every alternative converts, built out of line (base/variant/alternative.hpp),
  // and so does what converts to one.
  template <typename T>
    requires base::AlternativeOf<T, Kind>
  Intent(T value) : kind(kind_from(base::kAlternativeIndex<T, Kind>, &value)) {}  // NOLINT: every variant converts
  template <typename T>
    requires(!base::AlternativeOf<T, Kind>)
  Intent(T value) : kind(std::move(value)) {}  // NOLINT
  // The kind holding alternative `index`, moved from `*alternative`.
  static Kind kind_from(std::size_t index, void* alternative);
  // Copies, moves, the destructor and equality are defined once, beside
  // `describe`: over this many alternatives they are heavy to compile, and
  // every file of the panels includes this header.
  Intent();
  Intent(const Intent&);
  Intent(Intent&&) noexcept;
  Intent& operator=(const Intent&);
  Intent& operator=(Intent&&) noexcept;
  ~Intent();

  template <typename T>
  [[nodiscard]] const T* get_if() const {
    return std::get_if<T>(&kind);
  }
  [[nodiscard]] IntentCode code() const { return static_cast<IntentCode>(kind.index()); }
  template <typename T>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<T>(kind);
  }
  // An independent copy (lists and texts copied).
  [[nodiscard]] Intent clone() const { return *this; }

  friend bool operator==(const Intent&, const Intent&);
};

// One option of a choice menu: its label and what choosing it asks for.
struct ChoiceOption {
  std::string label;
  Intent intent;

  friend bool operator==(const ChoiceOption&, const ChoiceOption&) = default;
};

bool operator==(const Intent::OpenChoiceMenu& a, const Intent::OpenChoiceMenu& b);
bool operator==(const Intent::ShowContextMenu& a, const Intent::ShowContextMenu& b);

// What one inspector control does when used.
struct ControlAction {
  struct UseIntent { Intent intent; friend bool operator==(const UseIntent&, const UseIntent&) = default; };
  struct TypeNumber { NumberProperty property; float shown = 0.0F; friend bool operator==(const TypeNumber&, const TypeNumber&) = default; };
  struct ScrubNumber {
    NumberProperty property;
    NodeId field;
    float shown = 0.0F;
    friend bool operator==(const ScrubNumber&, const ScrubNumber&) = default;
  };
  struct EditText {
    TextProperty property;
    std::uint8_t sub_kind = 0;
    std::string text;
    friend bool operator==(const EditText&, const EditText&) = default;
  };
  // The inspector's name field; committing yields `Intent::RenameSelection`.
  struct NameField { std::string text; friend bool operator==(const NameField&, const NameField&) = default; };

  using Kind = std::variant<UseIntent, TypeNumber, ScrubNumber, EditText, NameField>;
  Kind kind;

  friend bool operator==(const ControlAction&, const ControlAction&) = default;
};

}  // namespace florn::ui

namespace florn::ui {

// A short debug description of an intent: its variant's index, with the
// provider index for a key save and the key itself always redacted.
[[nodiscard]] std::string describe(const Intent& intent);
// The test framework's printer: `describe`, so a failing expectation never
// prints a key's bytes.
void PrintTo(const Intent& intent, std::ostream* out);

}  // namespace florn::ui
