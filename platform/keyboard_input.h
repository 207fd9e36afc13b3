// Keystrokes sent to whichever window has the keyboard focus, as if typed.
#pragma once

namespace platform {

// Sends Control down, V down, V up, Control up in one go (the paste keystroke). Returns
// whether the keystrokes could be sent.
bool SendPasteKeystroke();

}  // namespace platform
