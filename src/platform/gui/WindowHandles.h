#pragma once

#include <QtGlobal>

class QWidget;

// Numbers that stand for widgets where a call names its window by handle.
// A number stays valid until its widget is destroyed; unknown or stale
// numbers give no widget.
namespace platform {

quintptr windowHandleOf(QWidget *widget);
QWidget *widgetOfHandle(quintptr handle);

} // namespace platform
