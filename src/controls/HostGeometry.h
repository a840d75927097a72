#pragma once

class QWidget;

// A control fills its host picture box, so the control's place is the
// host's: read and set in twips one side at a time, the others kept.
namespace HostGeometry {

enum Side { Left, Top, Width, Height };

// The side in twips; 0 without a host.
int twips(const QWidget *host, Side side);
// Sets the side, the fraction of a pixel dropped; nothing without a host.
void setTwips(QWidget *host, Side side, int twips);

} // namespace HostGeometry
