// How much memory this process holds, for tests that check it stays flat.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
#define TESTSUPPORT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTSUPPORT_ASAN 1
#endif
#endif
#ifdef TESTSUPPORT_ASAN
// AddressSanitizer holds freed memory back in quarantine, so the resident
// size grows without a leak; its leak checker guards that build instead.
constexpr bool kResidentSizeMeans = false;
#else
constexpr bool kResidentSizeMeans = true;
#endif

// The resident size of this process and its anonymous part, in bytes. The
// rest are pages of mapped files: library code and fonts read for the first
// time when a rare character or code path comes up, shared and clean, which
// the kernel may drop at any time. What the program keeps is anonymous.
struct Resident {
  long total = 0;
  long anonymous = 0;
  // What the C library's allocator has handed out and not had back: the
  // program's live heap, whatever the pages around it hold.
  long heapInUse = 0;
};

// The sizes are zero where the kernel does not say.
Resident resident();

double mebibytes(long bytes);

}  // namespace testsupport
