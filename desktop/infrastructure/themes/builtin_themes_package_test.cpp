// The built-in themes travel as theme packages.

#include <gtest/gtest.h>

#include "application/themes/builtin_themes.hpp"
#include "infrastructure/themes/theme_package.hpp"

namespace florn::infrastructure::themes {
namespace FLORN_UNIT {

TEST(BuiltinThemesPackage, BothThemesRoundTrip) {
  using application::themes::builtin_palette;
  for (const domain::Theme& theme :
       {builtin_palette(application::themes::kLightThemeName, application::themes::kLightPalette),
        builtin_palette(application::themes::kDarkThemeName, application::themes::kDarkPalette)}) {
    SCOPED_TRACE(theme.name);
    const auto text = encode_package(theme);
    ASSERT_TRUE(text) << text.error().message();
    const auto back = decode_package(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, theme);
  }
  const auto dark = encode_package(
      builtin_palette(application::themes::kDarkThemeName, application::themes::kDarkPalette));
  // The border's alpha is written as the f32 it is, in its shortest form.
  EXPECT_NE(dark->find(R"("alpha": 0.1)"), std::string::npos);
}

}  // namespace
}  // namespace florn::infrastructure::themes
