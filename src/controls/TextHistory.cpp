/*
 * Keeps a text box's earlier texts in a string list model and shows them in a completer's popup on
 * request. Every change goes through setEntries, which filters the list and shows or hides the
 * arrow to match. The arrow and the keys caught by the event filter lead to showPopup, and an
 * entry activated there comes back through take into the box.
 */
#include "controls/TextHistory.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>

namespace {

// A combo box's own arrow, in the box's text colour.
QIcon dropDownArrow(const QWidget &box)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(4, 6);
    triangle.lineTo(12, 6);
    triangle.lineTo(8, 11);
    triangle.closeSubpath();
    // The colour is read once, when the icon is drawn; a later palette change does not recolour
    // it.
    painter.fillPath(triangle, box.palette().color(QPalette::Text));
    return QIcon(picture);
}

} // namespace

TextHistory::TextHistory(QLineEdit &box, int limit) : QObject(&box), m_box(box), m_limit(limit)
{
    m_model = new QStringListModel(this);
    // Not the box's own completer: typing shows nothing, only a request does.
    m_completer = new QCompleter(m_model, this);
    m_completer->setWidget(&box);
    // Unfiltered, so the popup lists the entries whatever the box holds.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(limit);
    m_completer->popup()->setAccessibleName(QStringLiteral("履歴"));
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this, &TextHistory::take);

    m_arrow = box.addAction(dropDownArrow(box), QLineEdit::TrailingPosition);
    m_arrow->setText(QStringLiteral("履歴"));
    m_arrow->setToolTip(QStringLiteral("履歴 (Alt+↓)"));
    // The model starts empty; setEntries shows the arrow once there is something to list.
    m_arrow->setVisible(false);
    connect(m_arrow, &QAction::triggered, this, &TextHistory::showPopup);
    box.installEventFilter(this);
}

// The completer's list goes before the model it shows.
TextHistory::~TextHistory()
{
    delete m_completer;
}

void TextHistory::add(const QString &text)
{
    QStringList entries = this->entries();
    // Removing before prepending moves a repeated text to the front: A, B, C with C added becomes
    // C, A, B. With a limit of 3, adding D to A, B, C gives D, A, B. An empty text is dropped
    // again by setEntries.
    entries.removeAll(text);
    entries.prepend(text);
    setEntries(entries);
}

QStringList TextHistory::entries() const
{
    return m_model->stringList();
}

void TextHistory::setEntries(const QStringList &entries)
{
    QStringList kept;
    for (const QString &entry : entries) {
        if (!entry.isEmpty() && !kept.contains(entry) && kept.size() < m_limit)
            kept << entry;
    }
    m_model->setStringList(kept);
    m_arrow->setVisible(!kept.isEmpty());
}

void TextHistory::showPopup()
{
    if (m_model->rowCount() == 0)
        return;
    m_box.setFocus();
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
    m_completer->popup()->setCurrentIndex(m_model->index(0));
}

QAbstractItemView *TextHistory::popup() const
{
    return m_completer->popup();
}

bool TextHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_box && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)
            || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            // The key is consumed even when the list is empty and showPopup returns at once.
            showPopup();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TextHistory::take(const QString &text)
{
    m_box.setText(text);
    m_box.selectAll();
}
