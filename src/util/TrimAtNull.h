#pragma once

#include "util/FileOperation.h"

// The old name, until the archive listing calls FileOperation::TrimAtNull.
namespace MainModule {
using FileOperation::TrimAtNull;
}
