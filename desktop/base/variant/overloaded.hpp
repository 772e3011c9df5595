#pragma once
// `Overloaded{arms...}`: one visitor out of several lambdas, for std::visit
// over a variant whose alternatives each need their own arm.

namespace florn::base {

template <typename... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};
template <typename... Arms>
Overloaded(Arms...) -> Overloaded<Arms...>;

}  // namespace florn::base
