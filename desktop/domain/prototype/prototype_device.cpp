/*
 * Judges a device's model, finish and background in that order and names the first that fails.
 */
#include "domain/prototype/prototype_device.hpp"

#include <variant>

#include "domain/prototype/device_catalogue.hpp"

namespace florn::domain {
namespace {

bool finish_is_known(const std::optional<std::string>& model, const std::string& finish) {
  if (!model) return finish == "black" || finish == "silver";
  const DeviceModel* found = find_device_model(*model);
  // The null test lets this stand alone, though `invalid_field` has already refused an unknown
  // model.
  return found != nullptr && found->find_finish(finish) != nullptr;
}

bool background_is_valid(const std::optional<Background>& background) {
  if (!background) return true;
  const auto* color = std::get_if<Background::Color>(&background->kind);
  if (color != nullptr) return color->color.channels_in_unit_range();
  // A background that is neither a colour nor transparent is refused, so a kind added later is
  // invalid until listed here.
  return std::holds_alternative<Background::Transparent>(background->kind);
}

}  // namespace

std::optional<std::string_view> PrototypeDevice::invalid_field() const {
  if (model && find_device_model(*model) == nullptr) return "prototype_device.model";
  if (!finish_is_known(model, finish)) return "prototype_device.finish";
  if (!background_is_valid(background)) return "prototype_device.background";
  return std::nullopt;
}

}  // namespace florn::domain
