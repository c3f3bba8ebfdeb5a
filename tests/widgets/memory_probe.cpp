/*
 * Takes the page sizes from the kernel's status text and the live heap from the allocator's own
 * counters.
 */
#include "memory_probe.h"

#include <malloc.h>

#include <cstdio>

namespace testsupport {

Resident resident() {
  Resident r;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  // Returning here leaves heapInUse zero too, though the allocator could still be asked.
  if (!status) return r;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) r.total = kib * 1024;
    if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) r.anonymous = kib * 1024;
  }
  std::fclose(status);
  const struct mallinfo2 heap = mallinfo2();
  // Large blocks that malloc maps separately are missing from uordblks, so hblkhd adds them.
  r.heapInUse = static_cast<long>(heap.uordblks + heap.hblkhd);
  return r;
}

double mebibytes(long bytes) { return static_cast<double>(bytes) / (1024 * 1024); }

}  // namespace testsupport
