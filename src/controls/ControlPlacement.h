#pragma once

#include <QString>
#include <QWidget>

#include "controls/ScreenTwips.h"

// Makes a named child control at a place given in twips, as the window
// tables give them.
template <class Control>
Control *PlaceControl(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(ScreenTwips::toPixels(left, top, width, height));
    return control;
}

// The name a screen reader reads, and the tool tip where the control has one.
inline void DescribeControl(QWidget *control, const QString &accessibleName, const QString &toolTip = {})
{
    control->setAccessibleName(accessibleName);
    if (!toolTip.isEmpty()) {
        control->setToolTip(toolTip);
        control->setAccessibleDescription(toolTip);
    }
}
