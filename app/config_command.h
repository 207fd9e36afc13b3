// The configuration command "setcfg" ("/setcfg"): changes a few settings without a window.
// "getcfg" and "/getcfg" are accepted and read nothing.
#pragma once

#include "base/command_line.h"

namespace app {

// Applies the options of `line`, the first that ends the command winning:
//   --wubipinyin wubi|pinyin      "mode/wubi" of "default", saved and deployed; ends here
//   --defaultime 1                makes this input method the default one
//   --clearhotkey                 clears its switch hotkey (-1 when it is not registered)
//   --user_experience_program V   "options/user_experience_program" of "tovirinput" (true
//                                 for "1"), saved; with "--update_now 1" also deployed
// Returns 0, -1 (engine or levers module missing, or the input method not registered for
// "--clearhotkey") or the deployment's result. Shows no message.
int ConfigCommand(const base::CommandLine& line);
// The same for the process's command line.
int ConfigCommand();

}  // namespace app
