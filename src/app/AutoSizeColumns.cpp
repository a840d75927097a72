#include "AutoSizeColumns.h"

#include "FindListModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// Shaping hardly ever widens a text over the sum of its characters' own
// advances (kerning mostly narrows, ligatures narrow); this leaves room for
// the odd positive kerning pair.
constexpr double EstimateSlackFactor = 1.02;
constexpr double EstimateSlackPixels = 2.0;
constexpr size_t MaxRememberedForms = 64;

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Equal but for the digits in the same places.
bool sameDigitForm(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(isDigit(a[i]) && isDigit(b[i])))
            return false;
    }
    return true;
}

// Exact widths need a full text layout (microseconds per text); the sum of
// cached character advances is a cheap estimate that rules most texts out.
class TextWidths {
public:
    explicit TextWidths(const QFont &font)
        : m_metrics(font)
        , m_charAdvance(0x10000, std::numeric_limits<float>::quiet_NaN())
        , m_tabularDigits(digitsShareOneAdvance())
    {
    }

    double estimate(const QString &text)
    {
        double sum = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate())
                return std::numeric_limits<double>::infinity();
            sum += charAdvance(ch);
        }
        return sum;
    }

    double exact(const QString &text) const { return m_metrics.horizontalAdvance(text); }

    // Same width for certain, without touching the font: texts that differ
    // only in their digits measure alike when the digits share one advance.
    bool sameWidth(const QString &a, const QString &b) const
    {
        return m_tabularDigits ? sameDigitForm(a, b) : a == b;
    }

private:
    float charAdvance(QChar ch)
    {
        float &advance = m_charAdvance[ch.unicode()];
        if (std::isnan(advance))
            advance = float(m_metrics.horizontalAdvance(ch));
        return advance;
    }

    bool digitsShareOneAdvance()
    {
        const float zero = charAdvance(u'0');
        for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
            if (charAdvance(digit) != zero)
                return false;
        }
        return true;
    }

    QFontMetricsF m_metrics;
    std::vector<float> m_charAdvance;
    bool m_tabularDigits;
};

// The widest text of one column, fed row by row: first every text's
// estimate, then exact widths for the texts whose estimate comes near.
class ColumnFit {
public:
    // textsStayPut: the texts fed in live on between calls, so the one before
    // can be looked at without holding a copy.
    ColumnFit(TextWidths &widths, bool textsStayPut)
        : m_widths(&widths)
        , m_textsStayPut(textsStayPut)
    {
    }

    void considerEstimate(const QString &text)
    {
        if (repeatsPrevious(text))
            return;
        const double estimate = m_widths->estimate(text);
        if (estimate > m_bestEstimate) {
            m_bestEstimate = estimate;
            m_bestText = text;
        }
    }

    void startExactPass()
    {
        forgetPrevious();
        if (m_bestEstimate >= 0)
            m_widest = exactIfNew(m_bestText).value_or(0);
    }

    void considerExact(const QString &text)
    {
        if (repeatsPrevious(text))
            return;
        if (m_widths->estimate(text) * EstimateSlackFactor + EstimateSlackPixels < m_widest)
            return;
        m_widest = std::max(m_widest, exactIfNew(text).value_or(0));
    }

    double widest() const { return m_widest; }

private:
    // Runs of one shared text (a folder's entries) and a text measuring as
    // the one before it (a date after a date) are looked at once.
    bool repeatsPrevious(const QString &text)
    {
        if (m_previous && ((text.constData() == m_previous->constData() && text.size() == m_previous->size())
                           || m_widths->sameWidth(text, *m_previous)))
            return true;
        if (m_textsStayPut) {
            m_previous = &text;
        } else {
            m_held = text;
            m_previous = &m_held;
        }
        return false;
    }

    void forgetPrevious()
    {
        m_previous = nullptr;
        m_held = QString();
    }

    std::optional<double> exactIfNew(const QString &text)
    {
        for (const QString &form : m_measured) {
            if (m_widths->sameWidth(text, form))
                return std::nullopt;
        }
        if (m_measured.size() < MaxRememberedForms)
            m_measured.push_back(text);
        return m_widths->exact(text);
    }

    TextWidths *m_widths;
    bool m_textsStayPut;
    const QString *m_previous = nullptr;
    QString m_held;
    double m_bestEstimate = -1;
    QString m_bestText;
    double m_widest = 0;
    std::vector<QString> m_measured;
};

// Row by row, all columns at once: every row is read twice, not twice per column.
template <typename TextAt>
std::vector<double> widestTexts(int rows, int columns, const TextAt &textAt, TextWidths &widths)
{
    constexpr bool textsStayPut = std::is_reference_v<decltype(textAt(0, 0))>;
    std::vector<ColumnFit> fits(size_t(columns), ColumnFit(widths, textsStayPut));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fits[size_t(column)].considerEstimate(textAt(row, column));
    }
    for (ColumnFit &fit : fits)
        fit.startExactPass();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fits[size_t(column)].considerExact(textAt(row, column));
    }
    std::vector<double> widest;
    for (const ColumnFit &fit : fits)
        widest.push_back(fit.widest());
    return widest;
}

std::vector<double> widestTexts(const QAbstractItemModel *model, const QModelIndex &root, int rows, int columns,
                                TextWidths &widths)
{
    if (const auto *list = qobject_cast<const FindListModel *>(model)) {
        const auto textAt = [list](int index, int column) -> const QString & {
            return list->textInArrivalOrder(index, column);
        };
        return widestTexts(rows, columns, textAt, widths);
    }
    const auto textAt = [model, &root](int row, int column) {
        return model->data(model->index(row, column, root), Qt::DisplayRole).toString();
    };
    return widestTexts(rows, columns, textAt, widths);
}

// What the item delegate adds around the text, as Qt's own size hint does.
int cellPadding(const QTreeView *view, int column)
{
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int padding = 2 * textMargin;
    const int treeColumn = view->treePosition() >= 0 ? view->treePosition() : view->header()->logicalIndex(0);
    if (column == treeColumn && view->rootIsDecorated())
        padding += view->indentation();
    return padding;
}

} // namespace

void AutoSizeColumns(QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    if (rows > 0) {
        TextWidths widths(view->font());
        const std::vector<double> widest = widestTexts(model, root, rows, columns, widths);
        for (int column = 0; column < columns; ++column)
            view->header()->resizeSection(column, int(std::ceil(widest[size_t(column)])) + cellPadding(view, column));
    }
    view->viewport()->update();
}
