/*
 * Hands out numbers for widgets and finds the widget again, through two maps that must change
 * together. A widget gets its number on first request and keeps it; its destruction removes both
 * entries.
 */
#include "platform/gui/WindowHandles.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

struct HandleTable {
    QHash<quintptr, QPointer<QWidget>> widgets;
    QHash<const QWidget *, quintptr> handles;
    // Start well away from 0 so that a zero or small number never names one.
    quintptr next = 0x10000;
};

HandleTable &table()
{
    static HandleTable instance;
    return instance;
}

} // namespace

quintptr windowHandleOf(QWidget *widget)
{
    if (!widget)
        return 0;
    HandleTable &t = table();
    if (const auto found = t.handles.constFind(widget); found != t.handles.cend())
        return *found;
    const quintptr handle = t.next;
    // Numbers only go up, so a stale one is not given to a later widget.
    t.next += 4;
    t.widgets.insert(handle, widget);
    t.handles.insert(widget, handle);
    QObject::connect(widget, &QObject::destroyed, [handle, widget] {
        table().widgets.remove(handle);
        // The pointer serves only as a key here. If it stayed, a new widget at the same address
        // would inherit the old number.
        table().handles.remove(widget);
    });
    return handle;
}

QWidget *widgetOfHandle(quintptr handle) { return table().widgets.value(handle); }

} // namespace platform
