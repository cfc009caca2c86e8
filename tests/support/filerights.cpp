#include "filerights.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zuvtest {

namespace {

// The kernel's calls themselves: they act on the calling thread only (the C
// library has no wrapper, and libcap is not needed for two bits).
bool GetCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned kFileRights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

WithoutFileRights::WithoutFileRights() {
  __user_cap_data_struct data[2] = {};
  if (!GetCaps(data)) {
    ok_ = ::geteuid() != 0;
    return;
  }
  if ((data[0].effective & kFileRights) == 0) return;  // nothing to drop
  effective_[0] = data[0].effective;
  effective_[1] = data[1].effective;
  data[0].effective &= ~kFileRights;
  ok_ = dropped_ = SetCaps(data);
}

WithoutFileRights::~WithoutFileRights() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  if (!GetCaps(data)) return;
  data[0].effective = effective_[0];
  data[1].effective = effective_[1];
  SetCaps(data);
}

}  // namespace zuvtest
