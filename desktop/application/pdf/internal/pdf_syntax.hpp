#pragma once
// PdfSyntax: a text buffer that PDF tokens are appended to — names, numbers,
// references, arrays, dictionaries — with one space between tokens. Content
// streams and object bodies are both built with it. A number that is not
// finite cannot be written: it is remembered, and the export refuses.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace florn::application::pdf::internal {

// `value` in the shortest decimal form that reads back as the same f32,
// never an exponent; negative zero is written "0". Returns false (appending
// nothing) for a value that is not finite.
bool append_pdf_number(std::string& out, float value);

class PdfSyntax {
 public:
  // Operators: `operands` then the operator and a line feed ("1 0 0 1 0 0 cm\n").
  PdfSyntax& op(std::initializer_list<float> operands, std::string_view op);
  // Text as it stands (operators without operands, path text).
  PdfSyntax& raw(std::string_view text);

  // Tokens, each separated from the previous one by a space.
  PdfSyntax& key(std::string_view name);  // "/Name"
  PdfSyntax& name(std::string_view name) { return key(name); }
  PdfSyntax& number(float value);
  PdfSyntax& integer(std::int64_t value);
  PdfSyntax& boolean(bool value);
  PdfSyntax& ref(std::int32_t object);  // "n 0 R"
  PdfSyntax& literal(std::string_view text);  // "(text)" with escapes
  PdfSyntax& open_array();
  PdfSyntax& close_array();
  PdfSyntax& open_dict();
  PdfSyntax& close_dict();
  PdfSyntax& numbers(std::initializer_list<float> values);  // "[a b c]"

  const std::string& text() const { return text_; }
  std::string& text() { return text_; }
  std::string take() && { return std::move(text_); }
  // False once a number that is not finite was offered.
  bool finite() const { return finite_; }
  void absorb(const PdfSyntax& other) { finite_ = finite_ && other.finite_; }

 private:
  void separate();

  std::string text_;
  bool finite_ = true;
  bool fresh_ = true;  // no separator needed before the next token
};

}  // namespace florn::application::pdf::internal
