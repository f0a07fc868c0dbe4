#include "fake_tools.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qf::test {

namespace fs = std::filesystem;

FakeTools::FakeTools() {
  static int counter = 0;
  dir_ = fs::temp_directory_path() /
         ("qf-fake-tools-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(dir_ / "bin");
  log_ = dir_ / "runs.log";
  const char* path = std::getenv("PATH");
  saved_path_ = path != nullptr ? path : "";
  ::setenv("PATH", (dir_ / "bin").c_str(), 1);
}

FakeTools::~FakeTools() {
  ::setenv("PATH", saved_path_.c_str(), 1);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void FakeTools::add(const std::string& name, int exit_code, const std::string& output) {
  const fs::path tool = dir_ / "bin" / name;
  {
    std::ofstream script(tool);
    // Only shell built-ins: PATH holds nothing but the fakes.
    script << "#!/bin/sh\n"
           << "line='" << name << "'\n"
           << "for a in \"$@\"; do line=\"$line [$a]\"; done\n"
           << "printf '%s\\n' \"$line\" >> '" << log_.string() << "'\n";
    if (!output.empty()) script << "printf '%s' '" << output << "'\n";
    script << "exit " << exit_code << "\n";
  }
  fs::permissions(tool, fs::perms::owner_all);
}

void FakeTools::remove(const std::string& name) {
  fs::remove(dir_ / "bin" / name);
}

std::vector<std::string> FakeTools::runs() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FakeTools::wait_for_runs(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto lines = runs();
  while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines = runs();
  }
  return lines;
}

void FakeTools::clear_runs() const {
  fs::remove(log_);
}

}  // namespace qf::test
