/*
 * Builds PDF text by appending to one string, with a flag telling whether the next token still
 * needs a space before it. The token writers go through separate(), which consumes that flag,
 * while op() and raw() append directly and only set it for what follows. A number that is not
 * finite clears finite_ for good, and the text goes on with a 0 in its place.
 */
#include "application/pdf/internal/pdf_syntax.hpp"

#include <cmath>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

bool append_pdf_number(std::string& out, float value) {
  if (!std::isfinite(value)) return false;
  if (value == 0.0F) value = 0.0F;  // drops the sign of -0
  base::append_positional(out, base::shortest_decimal_f32(value), base::WholeValue::Bare);
  return true;
}

PdfSyntax& PdfSyntax::op(std::initializer_list<float> operands, std::string_view op) {
  for (float value : operands) {
    if (!append_pdf_number(text_, value)) {
      // The 0 keeps the operand count right, so the operator still reads correctly while finite_
      // carries the failure.
      finite_ = false;
      text_ += '0';
    }
    text_ += ' ';
  }
  text_ += op;
  text_ += '\n';
  fresh_ = true;
  return *this;
}

PdfSyntax& PdfSyntax::raw(std::string_view text) {
  text_ += text;
  // Trailing white space counts as the separator: after "] " a token follows directly, after "["
  // it would get a space. Empty text leaves the flag as it was.
  fresh_ = text.empty() ? fresh_ : (text.back() == '\n' || text.back() == ' ');
  return *this;
}

void PdfSyntax::separate() {
  if (!fresh_) text_ += ' ';
  fresh_ = false;
}

PdfSyntax& PdfSyntax::key(std::string_view name) {
  separate();
  text_ += '/';
  text_ += name;
  return *this;
}

PdfSyntax& PdfSyntax::number(float value) {
  separate();
  if (!append_pdf_number(text_, value)) {
    finite_ = false;
    text_ += '0';
  }
  return *this;
}

PdfSyntax& PdfSyntax::integer(std::int64_t value) {
  separate();
  fmt::format_to(std::back_inserter(text_), "{}", value);
  return *this;
}

PdfSyntax& PdfSyntax::boolean(bool value) {
  separate();
  text_ += value ? "true" : "false";
  return *this;
}

PdfSyntax& PdfSyntax::ref(std::int32_t object) {
  separate();
  fmt::format_to(std::back_inserter(text_), "{} 0 R", object);
  return *this;
}

PdfSyntax& PdfSyntax::literal(std::string_view text) {
  separate();
  text_ += '(';
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') text_ += '\\';
    text_ += c;
  }
  text_ += ')';
  return *this;
}

PdfSyntax& PdfSyntax::open_array() {
  separate();
  text_ += '[';
  fresh_ = true;
  return *this;
}

PdfSyntax& PdfSyntax::close_array() {
  text_ += ']';
  fresh_ = false;
  return *this;
}

PdfSyntax& PdfSyntax::open_dict() {
  separate();
  text_ += "<< ";
  fresh_ = true;
  return *this;
}

PdfSyntax& PdfSyntax::close_dict() {
  // open_dict already left a space, so an empty dictionary closes as "<< >>" and only one with
  // entries needs another.
  text_ += fresh_ ? ">>" : " >>";
  fresh_ = false;
  return *this;
}

PdfSyntax& PdfSyntax::numbers(std::initializer_list<float> values) {
  open_array();
  for (float value : values) number(value);
  return close_array();
}

}  // namespace florn::application::pdf::internal
