#pragma once

#include <QIcon>
#include <QPixmap>

// The media panels' button icons and emblems, drawn by the program itself.
namespace TransportIcons {

QIcon play();
QIcon loop();
QIcon stop();
QIcon seekToStart();
QIcon seekToEnd();

// 32 × 32 emblems of the wave and video panels.
QPixmap waveEmblem();
QPixmap videoEmblem();

} // namespace TransportIcons
