// Small engine data for tests, so that a deployment takes a fraction of a second, and the
// places tests run the engine in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// The small engine data: a tiny schema with its dictionary, "default" listing it, and the
// configurations a full deployment recompiles, each with a "config_version".
std::filesystem::path EngineFixtureDir();
// Copies the small engine data into `dir`.
void CopyEngineFixture(const std::filesystem::path& dir);

// A program folder of its own: the built tovirinput-deployer (hard-linked, else copied;
// it finds everything relative to its own path) beside a "data" folder holding the small
// engine data.
class TestProgramFolder {
 public:
  explicit TestProgramFolder(const std::filesystem::path& dir);
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path data_dir() const { return dir_ / "data"; }
  std::filesystem::path executable() const { return dir_ / "tovirinput-deployer"; }
  ProgramResult Run(const std::vector<std::string>& args, int timeout_ms = 60000) const;

 private:
  std::filesystem::path dir_;
};

// The engine of this test process. librime can be set up only once per process and keeps
// its first folders, so every in-process engine test of an executable shares one pair of
// folders; Reset() empties them and puts the small engine data back.
class EngineSandbox {
 public:
  // Sets the engine up on first use.
  static EngineSandbox& Get();
  void Reset();
  const std::filesystem::path& user_dir() const { return user_dir_; }
  const std::filesystem::path& shared_dir() const { return shared_dir_; }

 private:
  EngineSandbox();
  std::filesystem::path root_;
  std::filesystem::path user_dir_;
  std::filesystem::path shared_dir_;
};

}  // namespace testing_support
