#pragma once
// Small builders the PDF tests share: nodes of each kind, a document with
// one 2D page, the text of one object of a written file, and running the
// real PDF readers on a file. Test code only.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"

namespace florn::application::pdf::testing {

inline domain::Node make_node(std::string name, domain::NodeData data, float x = 0, float y = 0) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(data);
  node.transform.translation = {x, y, 0.0F};
  return node;
}

inline domain::Node frame_node(float x, float y, float w, float h, domain::Rgba fill) {
  domain::Frame frame = domain::Frame::with_size(w, h);
  frame.fill = domain::Paint::one(fill);
  return make_node("Frame", domain::NodeData{std::move(frame)}, x, y);
}

inline domain::Node path_node(std::vector<domain::Subpath> subpaths, domain::Rgba fill) {
  domain::Path path;
  path.subpaths = std::move(subpaths);
  path.fill = domain::Paint::one(fill);
  return make_node("Path", domain::NodeData{std::move(path)});
}

inline domain::Subpath rect_subpath(float x, float y, float w, float h) {
  const std::vector<base::Vec2> points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  return domain::Subpath::polyline(points, true);
}

inline domain::Node text_node(const std::string& family, const std::string& content, float size,
                              domain::FontWeight weight, float x, float y) {
  domain::TextSpan span;
  span.text = content;
  span.style.family = family;
  span.style.size = size;
  span.style.weight = weight;
  span.style.color = {0, 0, 0, 1};
  return make_node("Text", domain::NodeData{domain::Text::styled(std::move(span))}, x, y);
}

// A document whose only scene is a 2D page; nodes go under its root.
struct Page {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});

  domain::NodeId add(domain::Node node) { return add_under(scene.root(), std::move(node)); }
  domain::NodeId add_under(const domain::NodeId& parent, domain::Node node) {
    const domain::NodeId id = node.id;
    auto inserted = scene.insert(parent, std::move(node), UINT64_MAX);
    EXPECT_TRUE(inserted.has_value()) << (inserted ? std::string() : inserted.error().message());
    return id;
  }
  // The document holding the scene as it stands now.
  const domain::Document& done() {
    document = domain::Document::untitled();
    document.add_scene(scene);
    return document;
  }
};

inline std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// From "n 0 obj\n" to its "endobj", or empty.
inline std::string object_text(const std::string& file, int number) {
  const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
  const auto start = file.find(head);
  if (start == std::string::npos) return {};
  const auto end = file.find("endobj", start);
  return file.substr(start + head.size(), end - start - head.size());
}

// A private folder for reader files, removed with the fixture.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "florn-pdf-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto file = path / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs a shell command line of the test's own making; standard output and
// standard error together.
inline RunResult run(const std::string& command) {
  RunResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace florn::application::pdf::testing
