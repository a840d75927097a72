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

// Sizes a window whose layout gives its outer size in twips. The caption bar
// and borders count as the layout's own measure of them, since the frame is
// unknown before showing.
inline void ResizeToOuterTwips(QWidget *window, int outerWidth, int outerHeight)
{
    constexpr int FrameWidth = 120;
    constexpr int FrameHeight = 450;
    window->resize(ScreenTwips::toPixelsX(outerWidth - FrameWidth), ScreenTwips::toPixelsY(outerHeight - FrameHeight));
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
