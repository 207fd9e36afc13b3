// The real engine on a user folder over the shipped data, for the dictionary tests:
// deployment, input sessions that type and commit, and the levers module.
#pragma once

#include <rime_api.h>
#include <rime_levers_api.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dict_test {

RimeApi* Api();
RimeLeversApi* Levers();

// Points the engine's deployer at `user_dir` (the shipped data as shared data) until the
// object goes; only one may live at a time.
class Engine {
 public:
  explicit Engine(const std::filesystem::path& user_dir);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // A full deployment with the configuration files the program recompiles.
  bool Deploy();
  // Starts the input service (sessions); Stop() ends it, which closes the user
  // dictionaries, and leaves the deployer ready for the levers module.
  void Start();
  void Stop();

 private:
  std::string user_dir_;
  RimeTraits traits_;
  bool started_ = false;
};

class Session {
 public:
  explicit Session(const char* schema_id = "vexo_pinyin");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool selected() const { return selected_; }
  // Types `keys` (after clearing the composition) and returns the first candidates.
  std::vector<std::string> Candidates(const std::string& keys, size_t limit = 20);
  // Types `keys` and picks the candidate with `text` from the candidates shown; returns
  // the committed text.
  std::string Choose(const std::string& keys, const std::string& text);

 private:
  RimeSessionId id_ = 0;
  bool selected_ = false;
};

}  // namespace dict_test
