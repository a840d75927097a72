#include "AutoSizeColumns.h"

#include "FindListModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QTreeView>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

using TextAt = std::function<QString(int row)>;

// Shaping never widens a text by more than this over the sum of its
// characters' own advances (kerning moves a pixel or so, ligatures narrow).
constexpr double EstimateSlackFactor = 1.1;
constexpr double EstimateSlackPixels = 2.0;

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
    // share one advance (dates, sizes); each such form is measured once.
    std::optional<double> exactIfNew(const QString &text)
    {
        const QString form = m_tabularDigits ? digitForm(text) : text;
        if (m_measured.contains(form))
            return std::nullopt;
        m_measured.insert(form);
        return m_metrics.horizontalAdvance(text);
    }

    void forgetMeasured() { m_measured.clear(); }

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

    static QString digitForm(const QString &text)
    {
        QString form = text;
        for (QChar &ch : form) {
            if (ch >= u'0' && ch <= u'9')
                ch = u'0';
        }
        return form;
    }

    QFontMetricsF m_metrics;
    std::vector<float> m_charAdvance;
    bool m_tabularDigits;
    QSet<QString> m_measured;
};

// Runs of one text (a folder's entries) are looked at once.
void forEachNewText(int rows, const TextAt &textAt, const std::function<void(const QString &)> &visit)
{
    QString previous;
    for (int row = 0; row < rows; ++row) {
        const QString text = textAt(row);
        if (row > 0 && text.constData() == previous.constData() && text.size() == previous.size())
            continue;
        visit(text);
        previous = text;
    }
}

double widestText(int rows, const TextAt &textAt, TextWidths &widths)
{
    double bestEstimate = -1;
    QString bestText;
    forEachNewText(rows, textAt, [&](const QString &text) {
        const double estimate = widths.estimate(text);
        if (estimate > bestEstimate) {
            bestEstimate = estimate;
            bestText = text;
        }
    });
    widths.forgetMeasured();
    double widest = widths.exactIfNew(bestText).value_or(0);
    forEachNewText(rows, textAt, [&](const QString &text) {
        if (widths.estimate(text) * EstimateSlackFactor + EstimateSlackPixels < widest)
            return;
        widest = std::max(widest, widths.exactIfNew(text).value_or(0));
    });
    return widest;
}

TextAt columnTexts(const QAbstractItemModel *model, const QModelIndex &root, int column)
{
    if (const auto *list = qobject_cast<const FindListModel *>(model))
        return [list, column](int row) { return list->itemAt(row).text[column]; };
    return [model, root, column](int row) {
        return model->data(model->index(row, column, root), Qt::DisplayRole).toString();
    };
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
            const double widest = widestText(rows, columnTexts(model, root, column), widths);
            view->header()->resizeSection(column, int(std::ceil(widest)) + cellPadding(view, column));
        }
    }
    view->viewport()->update();
}
