#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTabBar>

#include "controls/HostGeometry.h"

class QWidget;

// A tab control inside a host picture box. The settings live in the style
// word a tab control is made with, so Placement, MultiRow and MultiSelect
// read back from the control once there is one. Positions are in twips.
class cTabStrip : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 TCS_BOTTOM = 0x2;
    static constexpr quint32 TCS_RIGHT = 0x2;
    static constexpr quint32 TCS_MULTISELECT = 0x4;
    static constexpr quint32 TCS_FLATBUTTONS = 0x8;
    static constexpr quint32 TCS_HOTTRACK = 0x40;
    static constexpr quint32 TCS_VERTICAL = 0x80;
    static constexpr quint32 TCS_BUTTONS = 0x100;
    static constexpr quint32 TCS_MULTILINE = 0x200;
    static constexpr quint32 TCS_FIXEDWIDTH = 0x400;
    static constexpr quint32 TCS_FOCUSONBUTTONDOWN = 0x1000;
    static constexpr quint32 TCS_EX_FLATSEPARATORS = 0x1;

    explicit cTabStrip(QObject *parent = nullptr);
    cTabStrip(const cTabStrip &) = delete;
    cTabStrip &operator=(const cTabStrip &) = delete;
    ~cTabStrip() override;

    QWidget *PictureBox() const { return m_host; }
    // Replaces any control with a new one in the new host.
    void setPictureBox(QWidget *host);
    // The tab control; null when there is none.
    QTabBar *hwnd() const { return m_bar; }

    qint16 Style() const { return m_tabStyle; }
    void setStyle(qint16 value) { m_tabStyle = value; }
    qint16 TabWidthStyle() const { return m_tabWidthStyle; }
    void setTabWidthStyle(qint16 value) { m_tabWidthStyle = value; }
    bool HotTracking() const { return m_hotTracking; }
    void setHotTracking(bool value) { m_hotTracking = value; }
    bool Separators() const { return m_separators; }
    void setSeparators(bool value) { m_separators = value; }

    qint16 Placement() const;
    void setPlacement(qint16 value);
    bool MultiRow() const;
    void setMultiRow(bool value);
    bool MultiSelect() const;
    void setMultiSelect(bool value);

    // The control's style words, or the ones the next control gets.
    quint32 WindowStyle() const;
    quint32 ExtendedStyle() const;

    // The new tab's index, or -1 when none was made.
    qint32 TabsAdd(qint32 index, const QString &caption);
    void TabsRemove(qint32 index);
    void TabsClear();
    qint32 TabsCount() const;
    // One-based; 0 when no tab is selected.
    qint32 SelectedItem() const;
    void setSelectedItem(qint32 value);
    // A tab bar holds one selection only, so nothing else is held down.
    void DeselectAll() {}

    // The page area beside the tabs, in the host's container.
    float ClientLeft() const;
    float ClientTop() const;
    float ClientWidth() const;
    float ClientHeight() const;

    float Left() const { return float(HostGeometry::twips(m_host, HostGeometry::Left)); }
    void setLeft(float twips) { HostGeometry::setTwips(m_host, HostGeometry::Left, int(twips)); }
    float Top() const { return float(HostGeometry::twips(m_host, HostGeometry::Top)); }
    void setTop(float twips) { HostGeometry::setTwips(m_host, HostGeometry::Top, int(twips)); }
    float Width() const { return float(HostGeometry::twips(m_host, HostGeometry::Width)); }
    void setWidth(float twips) { HostGeometry::setTwips(m_host, HostGeometry::Width, int(twips)); }
    bool Visible() const;
    void setVisible(bool value);
    bool Enabled() const;
    void setEnabled(bool value);
    QWidget *Container() const;
    QFont Font() const;

    // A top, width or height of 0 or less leaves it and what follows unchanged.
    void Move(float left, float top = 0, float width = 0, float height = 0);
    void SetFocus();

signals:
    // The selection is about to change; Cancel is not read afterwards, so
    // the change cannot be refused.
    void BeforeClick(qint32 &Cancel);
    void Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    quint32 styleFromSettings() const;
    void createControl();
    void destroyControl();
    void applyStyle();
    QRect barRect() const;
    void layoutBar();
    QRect pageRect() const;
    void tabBarCurrentChanged(int index);

    QPointer<QWidget> m_host;
    QPointer<QTabBar> m_bar;
    qint16 m_tabStyle = 0;
    qint16 m_tabWidthStyle = 0;
    qint16 m_placement = 0;
    bool m_hotTracking = false;
    bool m_multiRow = false;
    bool m_multiSelect = false;
    bool m_separators = false;
    quint32 m_windowStyle = 0;
    quint32 m_extendedStyle = 0;
    // The selection events come from the user alone, as a tab control's do.
    bool m_changingQuietly = false;
    bool m_busy = false;
    bool m_inBeforeClick = false;
    int m_lastIndex = -1;
};
