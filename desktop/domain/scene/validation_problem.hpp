#pragma once
// `ValidationProblem`: one finding of a scene's or a document's validation —
// the faulty member, written in the document's member names ("root",
// "nodes.<id>.opacity", ...), and one sentence saying what is wrong.

#include <string>

namespace florn::domain {

struct ValidationProblem {
  std::string path;
  std::string message;

  friend bool operator==(const ValidationProblem&, const ValidationProblem&) = default;
};

}  // namespace florn::domain
