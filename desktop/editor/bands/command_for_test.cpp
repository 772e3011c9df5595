#include "editor/bands/command_for.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::window::bands {
namespace FLORN_UNIT {
namespace {

using C = protocol::Command;
using I = ui::Intent;
using P = protocol::Property;

std::string encoded(const std::optional<C>& command) { return command ? command->encode() : "<none>"; }

TEST(CommandFor, PanelIntentsBecomeTheirCommands) {
  struct Case {
    const char* name;
    ui::Intent intent;
    std::optional<C> command;
  };
  const auto tool = [](protocol::Tool::Value value) { return C{C::SelectTool{protocol::Tool(value)}}; };
  const auto property = [](P::Variant value) { return C{C::SetProperty{P{std::move(value)}}}; };
  const std::vector<Case> cases = {
      {"tool button 0", I::SetTool{0}, tool(protocol::Tool::Select)},
      {"tool button 1 (image)", I::SetTool{1}, std::nullopt},
      {"tool button 2", I::SetTool{2}, tool(protocol::Tool::Comment)},
      {"tool button 3", I::SetTool{3}, tool(protocol::Tool::Rectangle)},
      {"tool button 4", I::SetTool{4}, tool(protocol::Tool::Frame)},
      {"tool button 5", I::SetTool{5}, tool(protocol::Tool::Text)},
      {"tool button 6", I::SetTool{6}, tool(protocol::Tool::Pen)},
      {"tool button 7", I::SetTool{7}, std::nullopt},
      {"shape 0", I::SetShapeTool{0}, tool(protocol::Tool::Rectangle)},
      {"shape 4", I::ChooseShape{4}, tool(protocol::Tool::Line)},
      {"shape 5", I::ChooseShape{5}, std::nullopt},
      {"move flyout", I::ChooseMoveTool{}, tool(protocol::Tool::Select)},
      {"scale flyout", I::ChooseScaleTool{}, tool(protocol::Tool::Scale)},
      {"settings", I::OpenSettings{}, C{C::Settings{}}},
      {"close settings", I::CloseSettings{}, C{C::CloseSettings{}}},
      {"scene row", I::SelectScene{0, 3}, C{C::Scene{3}}},
      {"constraints unchanged", I::SetConstraints{5, 5}, std::nullopt},
      {"constraint vertical", I::SetConstraints{5, 2}, property(P::ConstraintVertical{domain::Anchor::Center})},
      {"constraint horizontal", I::SetConstraints{1, 5}, property(P::ConstraintHorizontal{domain::Anchor::End})},
      {"constraint point", I::SetConstraints{0, 4},
       property(P::ConstraintPoint{domain::Anchor::Start, domain::Anchor::Scale})},
      {"position x", I::SetPosition{12.5F, std::nullopt}, C{C::Field{C::FrameField::X, 12.5F}}},
      {"position y", I::SetPosition{std::nullopt, -3.0F}, C{C::Field{C::FrameField::Y, -3.0F}}},
      {"position both", I::SetPosition{1.0F, 2.0F}, std::nullopt},
      {"position neither", I::SetPosition{}, std::nullopt},
      {"size height", I::SetSize{std::nullopt, 40.0F}, C{C::Field{C::FrameField::H, 40.0F}}},
      {"opacity", I::SetOpacity{0.25F}, property(P::Opacity{0.25F})},
      {"rotation", I::SetRotation{30.0F}, property(P::Rotation{30.0F})},
      {"visible", I::SetVisible{false}, property(P::Visible{false})},
      {"locked", I::SetLocked{true}, property(P::Locked{true})},
      {"corner 3", I::SetCornerRadius{true, 3, 6.0F}, property(P::RadiusBottomLeft{6.0F})},
      {"corner 4", I::SetCornerRadius{true, 4, 6.0F}, std::nullopt},
      {"one radius", I::SetCornerRadius{false, 0, 2.0F}, property(P::CornerRadius{2.0F, 2.0F, 2.0F, 2.0F})},
      {"align bottom", I::Align{5}, C{C::Align{domain::Align::Bottom}}},
      {"distribute vertically", I::Distribute{1}, C{C::Distribute{domain::Distribute::Vertically}}},
      {"gesture begin", I::BeginGesture{}, C{C::BeginGesture{}}},
      {"a menu", I::OpenProjectMenu{}, std::nullopt},
      {"a layer eye (the host's)", I::SetLayerVisible{0, {}, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encoded(command_for(c.intent)), encoded(c.command));
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::bands
