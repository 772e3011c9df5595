#pragma once
// Moving style values between a document and a theme: `themes::capture`
// takes a document's styles as a new theme, `themes::application` lists the
// style commands that make a document's styles carry a theme's values.
// Neither changes the document; the caller applies the commands as one
// `Batch`, one undo step.

#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/themes/theme.hpp"

namespace florn::domain {
class Document;
}  // namespace florn::domain

namespace florn::domain::themes {

// A theme named `name` holding every style of the document, in style id
// order. Refused as `Theme::validate` refuses it: a document without
// styles, with more than 512, with repeated or blank names, or with an image
// paint in a colour style cannot be captured.
[[nodiscard]] base::Result<Theme, DocumentError> capture(const Document& document, std::string name);

// Per theme style, in theme order: `SetStyleValue` for the one document
// style of that name (nothing when it already holds that value), or
// `InsertStyle` of a new style with a fresh id when none has the name.
// Empty when the document already carries the theme. Refused: the theme's
// own validation, a name two document styles share, or a document style of
// that name holding another kind of value (`InvalidTheme`).
[[nodiscard]] base::Result<std::vector<command::Command>, DocumentError> application(const Theme& theme,
                                                                                     const Document& document);

}  // namespace florn::domain::themes
