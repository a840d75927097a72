#include "app/MainModule.h"

#include <memory>

#include "controls/ScreenTwips.h"
#include "app/SessionEnd.h"
#include "app/StartOptions.h"
#include "viewer/frmImgTxt.h"
#include "app/frmSearchParty.h"

namespace MainModule {
namespace {

std::unique_ptr<frmImgTxt> g_viewer;
std::unique_ptr<frmSearchParty> g_searchWindow;

} // namespace

void Main(const StartOptions &options)
{
    ScreenTwips::ReadFromScreen();
    g_viewer = std::make_unique<frmImgTxt>();
    // The search window's load puts the viewer where the user left it, so
    // it shows there from the first.
    g_searchWindow = std::make_unique<frmSearchParty>(*g_viewer, options);
    CloseOnSessionEnd(*g_searchWindow);
    g_viewer->show();
    g_searchWindow->show();
    g_searchWindow->raise();
    g_searchWindow->activateWindow();
}

void ReleaseWindows()
{
    // The search window was given a reference to the viewer, so it has to go first.
    g_searchWindow.reset();
    g_viewer.reset();
}

} // namespace MainModule
