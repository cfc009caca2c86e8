#pragma once
// Finding line ends belongs to the line splitter; the pipeline's block reader
// still reaches it by this name.
#include "files/linesplitter.h"
