/*
 * Ties settings keys to controls: each remember call restores the kept value at once and stores a
 * function that reads the control later. store then runs these functions and saves the settings.
 * Kept values are checked before use, and one that does not fit leaves the control as it was. The
 * controls are held as plain pointers, so they must still exist when store is called.
 */
#include "app/RememberedSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

#include "app/UserSettings.h"
#include "controls/TextHistory.h"

namespace {

// Wider than any screen: a larger width is no width the user gave.
constexpr int MaxColumnWidth = 20000;

// Compares the text, so a bool and its written form "true" read alike. Other texts, "1" included,
// give nothing rather than false.
std::optional<bool> boolOf(const QVariant &value)
{
    const QString text = value.toString();
    if (text == QStringLiteral("true"))
        return true;
    if (text == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

std::optional<int> intOf(const QVariant &value)
{
    bool isNumber = false;
    const int number = value.toString().toInt(&isNumber);
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

// A list of whole numbers of the given length, or nothing.
std::optional<QList<int>> intsOf(const QVariant &value, int count)
{
    // A single string comes out as a list of one, so a header with one column is read as well. One
    // bad number rejects the whole list.
    const QStringList texts = value.toStringList();
    if (texts.size() != count)
        return std::nullopt;
    QList<int> numbers;
    for (const QString &text : texts) {
        const std::optional<int> number = intOf(text);
        if (!number)
            return std::nullopt;
        numbers << *number;
    }
    return numbers;
}

// Takes the list by value because it sorts it. With three columns, 2,0,1 sorts to 0,1,2 and
// passes; 0,0,2 fails at position 1, where it has 0. Negative and too large numbers fail the same
// way.
bool isPermutation(QList<int> order)
{
    std::sort(order.begin(), order.end());
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i] != i)
            return false;
    }
    return true;
}

// Numbers are kept as texts, the form intsOf reads back.
QStringList textsOf(const QList<int> &numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    return texts;
}

} // namespace

RememberedSettings::RememberedSettings(UserSettings &settings) : m_settings(settings)
{
}

void RememberedSettings::remember(const QString &key, std::function<QVariant()> read,
                                  std::function<void(const QVariant &)> restore)
{
    // Restoring happens during this call, so a control must already have its entries or columns,
    // and handlers connected before it run when the value changes. A key without a kept value
    // leaves the control's own default.
    const QVariant kept = m_settings.value(key);
    if (kept.isValid())
        restore(kept);
    m_entries.push_back({key, std::move(read)});
}

void RememberedSettings::remember(const QString &key, QCheckBox *box)
{
    remember(
        key, [box] { return QVariant(box->isChecked()); },
        [box](const QVariant &value) {
            if (const std::optional<bool> checked = boolOf(value))
                box->setChecked(*checked);
        });
}

void RememberedSettings::remember(const QString &key, QComboBox *box)
{
    remember(
        key, [box] { return QVariant(box->currentIndex()); },
        [box](const QVariant &value) {
            const std::optional<int> index = intOf(value);
            // The list may have become shorter since the index was kept. An index of -1, read from
            // a box with nothing chosen, is not restored either.
            if (index && *index >= 0 && *index < box->count())
                box->setCurrentIndex(*index);
        });
}

void RememberedSettings::remember(const QString &key, QLineEdit *box)
{
    remember(
        key, [box] { return QVariant(box->text()); },
        [box](const QVariant &value) {
            // A list or a number is no text the user typed.
            if (value.typeId() == QMetaType::QString)
                box->setText(value.toString());
        });
}

void RememberedSettings::remember(const QString &key, TextHistory *history)
{
    remember(
        key, [history] { return QVariant(history->entries()); },
        [history](const QVariant &value) {
            // A plain string is accepted too; toStringList turns it into a list with one entry.
            if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString)
                history->setEntries(value.toStringList());
        });
}

void RememberedSettings::rememberPlace(const QString &key, QWidget *window)
{
    // Qt checks the bytes and keeps the window on a screen that exists now.
    remember(
        key, [window] { return QVariant(window->saveGeometry()); },
        [window](const QVariant &value) {
            if (value.typeId() == QMetaType::QByteArray)
                window->restoreGeometry(value.toByteArray());
        });
}

void RememberedSettings::rememberColumns(const QString &key, QHeaderView *header)
{
    const QString widthsKey = key + QStringLiteral("/widths");
    const QString orderKey = key + QStringLiteral("/order");
    remember(
        widthsKey,
        [header] {
            QList<int> widths;
            for (int column = 0; column < header->count(); ++column)
                widths << header->sectionSize(column);
            return QVariant(textsOf(widths));
        },
        [header](const QVariant &value) {
            // All widths are applied or none: for two columns, 120 and 80 are taken, while 120 and
            // 30000 change nothing, nor does a list of three. Widths go by logical column, so the
            // order on screen does not matter to them.
            const std::optional<QList<int>> widths = intsOf(value, header->count());
            if (!widths || std::any_of(widths->begin(), widths->end(),
                                       [](int width) { return width < 0 || width > MaxColumnWidth; }))
                return;
            for (int column = 0; column < header->count(); ++column)
                header->resizeSection(column, (*widths)[column]);
        });
    // By place on screen, the column shown there.
    remember(
        orderKey,
        [header] {
            QList<int> order;
            for (int place = 0; place < header->count(); ++place)
                order << header->logicalIndex(place);
            return QVariant(textsOf(order));
        },
        [header](const QVariant &value) {
            const std::optional<QList<int>> order = intsOf(value, header->count());
            if (!order || !isPermutation(*order))
                return;
            // Filled from the left, so each column comes from its place or from further right and
            // the places already filled stay put. For 2,0,1 over columns 0,1,2, the first move
            // brings column 2 to the front, giving 2,0,1, and the other two find their columns in
            // place. A list with repeated columns would break this, hence the check above.
            for (int place = 0; place < header->count(); ++place)
                header->moveSection(header->visualIndex((*order)[place]), place);
        });
}

void RememberedSettings::store()
{
    // The controls are read only now, so what is kept is their state at this call, not at
    // registration. Saving once after the loop writes all the values together.
    for (const Entry &entry : m_entries)
        m_settings.setValue(entry.key, entry.read());
    m_settings.save();
}
