#pragma once
// `IntentCode`: one code per kind of `ui::Intent`, in the order of its
// variant, and each kind's name as logs spell it ("band intent refused
// intent=PlaceComponent"). The kinds are listed once, in
// `FLORN_UI_INTENT_KINDS`, from which `Intent::Kind` is built as well: a new
// kind is one entry there and one struct in ui/intent.hpp.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every kind of intent in variant order: `FIRST` names the first, `NEXT` each
// of the others (so that a list can be written without a trailing comma).
#define FLORN_UI_INTENT_KINDS(FIRST, NEXT) \
    FIRST(SetTool) NEXT(SetShapeTool) NEXT(PlaceImage) NEXT(SetMode) NEXT(OpenProjectMenu) \
    NEXT(OpenBreadcrumbParent) NEXT(ControlActivated) NEXT(SelectLayer) NEXT(RenameLayer) NEXT(MoveLayer) \
    NEXT(SetLayerVisible) NEXT(SetLayerLocked) NEXT(ExpandLayer) NEXT(SelectScene) NEXT(SwitchLeftPanelTab) \
    NEXT(SearchComponents) NEXT(PlaceComponent) NEXT(AttachLibrary) NEXT(DetachLibrary) NEXT(OpenAttachLibrary) \
    NEXT(BeginGesture) NEXT(CommitGesture) NEXT(AbortGesture) NEXT(Unavailable) NEXT(OpenChoiceMenu) \
    NEXT(ToggleDisclosure) NEXT(OpenFontPicker) NEXT(OpenColourPicker) NEXT(OpenTransitionPopup) \
    NEXT(OpenScrollPositionPopup) NEXT(OpenDevicePicker) NEXT(OpenBackgroundPicker) NEXT(SetPosition) \
    NEXT(SetSize) NEXT(SetProportionalSize) NEXT(SetRotation) NEXT(SetOpacity) NEXT(SetCornerRadius) \
    NEXT(SetSizeBound) NEXT(SetSizingMode) NEXT(SetShapeField) NEXT(Align) NEXT(Distribute) NEXT(Flip) \
    NEXT(SetProportional) NEXT(SetConstraints) NEXT(RenameSelection) NEXT(SetBlendMode) NEXT(SetVisible) \
    NEXT(SetLocked) NEXT(SetMask) NEXT(SetClipsContent) NEXT(DetachInstance) NEXT(SetAutoLayout) \
    NEXT(SetTextStyle) NEXT(SetTextOption) NEXT(AddFill) NEXT(AddStroke) NEXT(AddEffect) NEXT(EditPaint) \
    NEXT(EditAngularGradient) NEXT(EditMeshGradient) NEXT(EditPaintList) NEXT(EditStroke) NEXT(EditEffect) \
    NEXT(ApplyStyle) NEXT(DetachStyle) NEXT(CreateStyle) NEXT(SetStyleName) NEXT(AddExport) NEXT(EditExport) \
    NEXT(ChooseExportDestination) NEXT(SetExportPath) NEXT(SetReplaceExisting) NEXT(RunExport) NEXT(SwapComponent) \
    NEXT(ResetOverride) NEXT(ResetAllOverrides) NEXT(OpenMainComponent) NEXT(EditInteraction) \
    NEXT(EditPrototypeDevice) NEXT(SetScrollOverflow) NEXT(EditScrollBehaviour) NEXT(EditScrollPosition) \
    NEXT(CloseMenu) NEXT(ScrollOverrides) NEXT(ReorderFills) NEXT(ReorderStrokes) NEXT(ReorderEffects) \
    NEXT(ShowContextMenu) NEXT(NewProject) NEXT(OpenDocument) NEXT(ConnectAgent) NEXT(OpenRecent) NEXT(OfferGrant) \
    NEXT(ChooseFolder) NEXT(ProjectNameEdited) NEXT(CreateProject) NEXT(CancelWelcome) NEXT(ConfirmGrant) \
    NEXT(OpenRecovered) NEXT(OpenSaved) NEXT(KeepBoth) NEXT(SetTheme) NEXT(CloseSettings) NEXT(ContextAction) \
    NEXT(ContextActionDisabled) NEXT(ChooseDevice) NEXT(SetScrollPosition) NEXT(SetInteractionField) \
    NEXT(OpenProject) NEXT(SaveProject) NEXT(OpenSettings) NEXT(ChooseShape) NEXT(ChooseMoveTool) \
    NEXT(ChooseScaleTool) NEXT(ChooseModel) NEXT(ChooseAgentModel) NEXT(SetEffort) NEXT(SetParallelCount) \
    NEXT(SetParallelMode) NEXT(AddProviders) NEXT(BeginDrag) NEXT(EndDrag) NEXT(CancelDrag) NEXT(ZoomToFit) \
    NEXT(ZoomToSelection) NEXT(ZoomToActualSize) NEXT(RemoveContextItem) NEXT(ClearSkill) NEXT(ChooseSkill) \
    NEXT(DismissThread) NEXT(StopTurn) NEXT(AnswerApproval) NEXT(ConnectProvider) NEXT(SaveProviderKey) \
    NEXT(FinishOnboarding) NEXT(OpenOnboarding) NEXT(MenuKey)

namespace florn::ui {

#define FLORN_UI_INTENT_CODE(name) name,
enum class IntentCode : std::uint8_t { FLORN_UI_INTENT_KINDS(FLORN_UI_INTENT_CODE, FLORN_UI_INTENT_CODE) };
#undef FLORN_UI_INTENT_CODE

#define FLORN_UI_INTENT_COUNT(name) +1
inline constexpr std::size_t kIntentCodeCount = 0 FLORN_UI_INTENT_KINDS(FLORN_UI_INTENT_COUNT, FLORN_UI_INTENT_COUNT);
#undef FLORN_UI_INTENT_COUNT

// The kind's name: its struct's name in `Intent` ("SelectLayer").
[[nodiscard]] std::string_view intent_name(IntentCode code);

}  // namespace florn::ui
