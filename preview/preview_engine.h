// The preview engine: the child process of the settings window that copies the user data
// folder into a scratch folder, deploys the window's pending settings there and types with
// them in an input session. It speaks the line protocol of protocol.h.
//
// librime keeps one set-up per process: its configuration components are bound to the
// first user data folder, and the settings window's own custom settings objects must keep
// writing into the user's folder. So the preview's engine lives in a process of its own.
#pragma once

namespace preview {

// Serves requests read from `in_fd` and answers on `out_fd` until "quit" or the end of
// input. Returns the process exit code.
int ServePreviewEngine(int in_fd, int out_fd);

}  // namespace preview
