#include "childwindow.h"
// The interface is header-only; this keeps the library non-empty until the
// document window lands.
