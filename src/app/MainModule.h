#pragma once

#include "app/ProgramValues.h"

struct StartOptions;

// Start-up; the values the windows share are in ProgramValues.h.
namespace MainModule {

// Reads the screen's metrics, shows the viewer, then the search window in
// front of it and active.
void Main(const StartOptions &options);
// The windows Main opened, released before the application object goes.
void ReleaseWindows();

} // namespace MainModule
