#pragma once

#include "FileOperation.h"

// The old name, until the archive listing calls FileOperation::TrimAtNull.
namespace MainModule {
using FileOperation::TrimAtNull;
}
