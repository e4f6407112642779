#pragma once

namespace CrashTest {

// A LevelDB store in a new folder under /tmp (printed as "store FOLDER") with a filter policy of the program's that
// faults when the store's own background thread calls it, as it does when it writes a table during a compaction; the
// calling thread keeps writing meanwhile. Returns only when no compaction came within a minute.
void FaultInStoreThread();

} // namespace CrashTest
