// Puts the double-pinyin dialog where the settings window and the wizard open it, and the
// semicolon test that knows the session's schemes where the double-pinyin radio button
// asks it.
#pragma once

namespace spelling {

void InstallSchemeActions();

}  // namespace spelling
