// The engine of a test process over the engine data the build installs beside the program
// (the shipped data), with one user folder that tests empty first. librime keeps the
// folders of its first set-up, so every test of an executable that needs the shipped data
// shares this one. The user folder is "<data home>/TovirInput", so a child program started
// with XDG_DATA_HOME set to data_home() finds the same folder.
#pragma once

#include <filesystem>

namespace testing_support {

class ShippedDataSandbox {
 public:
  // Sets the engine up on first use.
  static ShippedDataSandbox& Get();
  // The shipped data folder: "data" beside the built program.
  static std::filesystem::path SharedDir();
  const std::filesystem::path& user_dir() const { return user_dir_; }
  std::filesystem::path data_home() const { return user_dir_.parent_path(); }
  // Empties the user folder.
  void Reset();

 private:
  ShippedDataSandbox();
  std::filesystem::path root_;
  std::filesystem::path user_dir_;
};

}  // namespace testing_support
