#pragma once
// The web engine's sandbox: kept, except for a process running as root, which the engine
// refuses to start with a sandbox; then it is turned off and stderr says so once.

namespace WebEngineSandbox {

// Call before the first web engine object of the process is made.
void prepare();

} // namespace WebEngineSandbox
