#pragma once

namespace Os {

// Writes to a pipe whose reader has gone fail with an error instead of ending the process: for
// programs whose standard streams are inherited from a process that may have died.
void ignoreBrokenPipes();

} // namespace Os
