// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_SCRATCHBUFFER_H
#define ROOTIO_SCRATCHBUFFER_H

// Bytes that are written in full before they are read: a record read from
// the file, a payload unpacked from it. Unlike std::vector it does not set
// what it allocates to zero, and each thread keeps one of each kind from
// record to record (Record(), Payload()), so that reading many histograms
// allocates and faults in these pages once, not once per histogram.
// Internal to the ROOT-file layer (not installed).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace rootio {

class ScratchBuffer {
 public:
  ScratchBuffer() = default;
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  /// Room for `size` bytes, keeping the first `keep` bytes already held;
  /// the rest is uninitialised.
  std::uint8_t* Reserve(const std::size_t size, const std::size_t keep = 0)
  {
    if (size > fCapacity) {
      const std::size_t capacity = std::max(size, fCapacity + fCapacity / 2);
      std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
      if (keep)
        std::memcpy(larger.get(), fData.get(), keep);
      fData = std::move(larger);
      fCapacity = capacity;
    }
    return fData.get();
  }
  std::uint8_t* Data() const { return fData.get(); }

  /// Gives back a buffer that grew beyond what reading histograms usually
  /// needs, so that one huge record does not stay allocated for the life of
  /// the thread.
  void Trim()
  {
    if (fCapacity > kKeptBytes) {
      fData.reset();
      fCapacity = 0;
    }
  }

  /// The calling thread's buffers for records and for unpacked payloads.
  static ScratchBuffer& Record()
  {
    thread_local ScratchBuffer buffer;
    return buffer;
  }
  static ScratchBuffer& Payload()
  {
    thread_local ScratchBuffer buffer;
    return buffer;
  }

 private:
  static constexpr std::size_t kKeptBytes = std::size_t(64) << 20;

  std::unique_ptr<std::uint8_t[]> fData;
  std::size_t fCapacity = 0;
};

}  // namespace rootio

#endif
