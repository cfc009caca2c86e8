#pragma once
// Permission bits that hold for root too. While a WithoutFileRights lives,
// the calling thread has lost the rights that let root read and write every
// file (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so a file without read or
// write permission refuses it as it does for everybody else. Capabilities
// belong to the thread: other threads keep theirs. For other users it does
// nothing, since the bits already count.

namespace zuvtest {

class WithoutFileRights {
 public:
  WithoutFileRights();
  ~WithoutFileRights();
  WithoutFileRights(const WithoutFileRights&) = delete;
  WithoutFileRights& operator=(const WithoutFileRights&) = delete;

  // False when the rights could not be dropped (the system refused it).
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
  bool dropped_ = false;
  unsigned effective_[2] = {0, 0};
};

}  // namespace zuvtest
