#pragma once
// Runs a real program for tests: standard input from bytes, standard output
// captured, standard error discarded, exit status reported. Files stand in
// for pipes so that no test can deadlock on a full pipe.

#include <cstdint>
#include <string>
#include <vector>

namespace florn::infrastructure::raster_worker::testing {

struct Finished {
  std::vector<std::uint8_t> output;
  int exit_status = -1;  // -1 when the program did not exit normally
};

// `environment` holds NAME=value entries that replace or join this
// process's own.
Finished run_process(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::uint8_t>& input, const std::vector<std::string>& environment = {});

// A private temporary folder, removed with everything in it on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // Writes an executable shell script of this body and returns its path.
  std::string script(const std::string& name, const std::string& body) const;

 private:
  std::string path_;
};

// A sh printf format that prints exactly these bytes.
std::string printf_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace florn::infrastructure::raster_worker::testing
