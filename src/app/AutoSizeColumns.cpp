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

    // Texts that differ only in their digits measure alike when the digits
    // share one advance (dates, sizes); such a form is measured once.
    std::optional<double> exactIfNew(const QString &text)
    {
        if (m_tabularDigits) {
            for (const QString &form : m_forms) {
                if (sameDigitForm(text, form))
                    return std::nullopt;
            }
        } else if (std::find(m_forms.begin(), m_forms.end(), text) != m_forms.end()) {
            return std::nullopt;
        }
        if (m_forms.size() < MaxRememberedForms)
            m_forms.push_back(text);
        return m_metrics.horizontalAdvance(text);
    }

    void forgetMeasured() { m_forms.clear(); }

    // Same width for certain, without touching the font.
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
    std::vector<QString> m_forms;
};

// Runs of one shared text (a folder's entries) are looked at once.
// A text that measures as the one before it (a date after a date) is skipped.
template <typename TextAt, typename Visit>
void forEachNewText(int rows, const TextAt &textAt, const TextWidths &widths, const Visit &visit)
{
    // Texts the model hands out by reference stay put; copies are held.
    constexpr bool byReference = std::is_reference_v<decltype(textAt(0))>;
    QString held;
    const QString *previous = nullptr;
    for (int row = 0; row < rows; ++row) {
        decltype(auto) text = textAt(row);
        if (previous && ((text.constData() == previous->constData() && text.size() == previous->size())
                         || widths.sameWidth(text, *previous)))
            continue;
        visit(text);
        if constexpr (byReference) {
            previous = &text;
        } else {
            held = text;
            previous = &held;
        }
    }
}

template <typename TextAt>
double widestText(int rows, const TextAt &textAt, TextWidths &widths)
{
    double bestEstimate = -1;
    QString bestText;
    forEachNewText(rows, textAt, widths, [&](const QString &text) {
        const double estimate = widths.estimate(text);
        if (estimate > bestEstimate) {
            bestEstimate = estimate;
            bestText = text;
        }
    });
    widths.forgetMeasured();
    double widest = widths.exactIfNew(bestText).value_or(0);
    forEachNewText(rows, textAt, widths, [&](const QString &text) {
        if (widths.estimate(text) * EstimateSlackFactor + EstimateSlackPixels < widest)
            return;
        widest = std::max(widest, widths.exactIfNew(text).value_or(0));
    });
    return widest;
}

double widestInColumn(const QAbstractItemModel *model, const QModelIndex &root, int column, int rows,
                      TextWidths &widths)
{
    if (const auto *list = qobject_cast<const FindListModel *>(model)) {
        const auto textAt = [list, column](int index) -> const QString & {
            return list->textInArrivalOrder(index, column);
        };
        return widestText(rows, textAt, widths);
    }
    const auto textAt = [model, &root, column](int row) {
        return model->data(model->index(row, column, root), Qt::DisplayRole).toString();
    };
    return widestText(rows, textAt, widths);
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
        for (int column = 0; column < columns; ++column) {
            const double widest = widestInColumn(model, root, column, rows, widths);
            view->header()->resizeSection(column, int(std::ceil(widest)) + cellPadding(view, column));
        }
    }
    view->viewport()->update();
}
