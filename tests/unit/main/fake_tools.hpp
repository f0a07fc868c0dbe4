#pragma once
// Small scripts on PATH that stand in for system tools and record how they were run.

#include <filesystem>
#include <string>
#include <vector>

namespace qf::test {

// A private directory that becomes the whole PATH while the object lives.
class FakeTools {
 public:
  FakeTools();
  ~FakeTools();
  FakeTools(const FakeTools&) = delete;
  FakeTools& operator=(const FakeTools&) = delete;

  // A tool that appends "<name> [arg1] [arg2] ..." to the log, prints `output` and exits with
  // `exit_code`.
  void add(const std::string& name, int exit_code = 0, const std::string& output = "");
  void remove(const std::string& name);

  // The log's lines so far.
  [[nodiscard]] std::vector<std::string> runs() const;
  // Waits (generously) until the log has at least `count` lines, then gives them.
  [[nodiscard]] std::vector<std::string> wait_for_runs(std::size_t count) const;
  void clear_runs() const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path log_;
  std::string saved_path_;
};

}  // namespace qf::test
