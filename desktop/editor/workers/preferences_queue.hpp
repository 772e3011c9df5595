#pragma once
// `PreferencesQueue`: where a chosen theme goes to be stored: the
// preferences thread's queue, which `BackgroundWork` keeps.

#include "application/preferences/preferences.hpp"

namespace florn::renderer::window {

class PreferencesQueue {
 public:
  // Hands a theme choice to the preferences thread; false without one.
  virtual bool save_theme(application::preferences::ThemeChoice choice) = 0;

 protected:
  ~PreferencesQueue() = default;
};

}  // namespace florn::renderer::window
