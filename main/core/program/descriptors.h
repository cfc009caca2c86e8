#pragma once

namespace zuv {

// Marks every open descriptor above stderr close-on-exec, so that no program
// started afterwards gets it: what the program inherited from whoever
// started it as well as what it or a library opened without that flag. Safe
// between a fork and its exec (nothing but system calls).
void MarkDescriptorsCloseOnExec();

}  // namespace zuv
