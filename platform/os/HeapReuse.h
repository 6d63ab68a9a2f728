#pragma once
// The process keeps the memory it frees for its next allocations instead of handing it back to the system.

namespace os {

// A window reads a large result again and again (a second run, a refresh, the next report); pages handed back
// after each read are faulted in afresh by the next one, which costs more than converting the rows. Call once,
// early in main. Keeps up to 256 MB of freed heap; blocks below 64 MB come from the heap.
void keepFreedMemory();

}  // namespace os
