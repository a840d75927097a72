#include "AutoSizeColumns.h"

#include "FindListModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Shaping hardly ever widens a text over the sum of its characters' own
// advances (kerning mostly narrows, ligatures narrow); this leaves room for
// the odd positive kerning pair.
constexpr double EstimateSlackFactor = 1.02;
constexpr double EstimateSlackPixels = 2.0;
constexpr size_t MaxRememberedForms = 64;
constexpr size_t MaxCandidates = 128;
// Shaping may narrow the best text a little (a fraction of a pixel seen with
// fallback fonts); candidates are kept with this much more room.
constexpr double NarrowingMarginPixels = 0.5;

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
        : m_font(font)
        , m_metrics(font)
        , m_tabularDigits(digitsShareOneAdvance())
    {
    }

    double estimate(const QString &text)
    {
        double sum = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate())
                return std::numeric_limits<double>::infinity();
            sum += m_advances.of(ch);
        }
        return text.isEmpty() ? sum : sum + m_overhangs.of(text.back());
    }

    // As the item delegate lays a cell's text out: the natural width of its
    // lines, which counts the overhang of a last glyph such as "W" or "y"
    // that a plain advance leaves out.
    double exact(const QString &text) const
    {
        QTextLayout layout(text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        double widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::numeric_limits<int>::max() / 256);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return widest;
    }

    // Same width for certain, without touching the font: texts that differ
    // only in their digits measure alike when the digits share one advance.
    bool sameWidth(const QString &a, const QString &b) const
    {
        return m_tabularDigits ? sameDigitForm(a, b) : a == b;
    }

private:
    // A per-character figure, asked of the font once per character.
    class CharTable {
    public:
        explicit CharTable(std::function<float(QChar)> measure)
            : m_measure(std::move(measure))
            , m_values(0x10000, std::numeric_limits<float>::quiet_NaN())
        {
        }
        float of(QChar ch)
        {
            float &value = m_values[ch.unicode()];
            if (std::isnan(value))
                value = m_measure(ch);
            return value;
        }

    private:
        std::function<float(QChar)> m_measure;
        std::vector<float> m_values;
    };

    bool digitsShareOneAdvance()
    {
        for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
            if (m_advances.of(digit) != m_advances.of(u'0') || m_overhangs.of(digit) != m_overhangs.of(u'0'))
                return false;
        }
        return true;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    CharTable m_advances{[this](QChar ch) { return float(m_metrics.horizontalAdvance(ch)); }};
    // How far a last glyph reaches past its advance; the layout counts it.
    CharTable m_overhangs{[this](QChar ch) { return float(std::max(0.0, -m_metrics.rightBearing(ch))); }};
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
        if (repeatsPrevious(text) || (!m_bestText.isNull() && m_widths->sameWidth(text, m_bestText)))
            return;
        const double estimate = m_widths->estimate(text);
        if (estimate > m_bestEstimate) {
            m_bestEstimate = estimate;
            m_bestText = text;
        }
        if (nearBest(estimate + NarrowingMarginPixels, m_bestEstimate))
            keepCandidate(estimate, text);
    }

    // Returns whether the exact pass over every row is still needed.
    bool startExactPass()
    {
        forgetPrevious();
        if (m_bestEstimate < 0)
            return false;
        m_widest = exactIfNew(m_bestText).value_or(0);
        // Every text left out of the candidates would stay narrower than the
        // best estimate less the margin; that rules it out unless shaping
        // narrowed the best text by more than the margin.
        if (m_candidatesOverflowed || m_widest + NarrowingMarginPixels < m_bestEstimate)
            return true;
        for (const auto &[estimate, text] : m_candidates) {
            if (nearBest(estimate, m_widest))
                m_widest = std::max(m_widest, exactIfNew(text).value_or(0));
        }
        return false;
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
    static bool nearBest(double estimate, double best)
    {
        return estimate * EstimateSlackFactor + EstimateSlackPixels >= best;
    }

    void keepCandidate(double estimate, const QString &text)
    {
        if (m_candidatesOverflowed)
            return;
        for (const auto &candidate : m_candidates) {
            if (m_widths->sameWidth(text, candidate.second))
                return;
        }
        m_candidates.emplace_back(estimate, text);
        if (m_candidates.size() <= MaxCandidates)
            return;
        std::erase_if(m_candidates, [this](const auto &c) {
            return !nearBest(c.first + NarrowingMarginPixels, m_bestEstimate);
        });
        if (m_candidates.size() > MaxCandidates / 2) {
            m_candidatesOverflowed = true;
            m_candidates.clear();
        }
    }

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
    std::vector<std::pair<double, QString>> m_candidates;
    bool m_candidatesOverflowed = false;
};

// Row by row, all columns at once; a second pass over the rows only for the
// columns whose candidates did not settle the widest text.
template <typename TextAt>
std::vector<double> widestTexts(int rows, int columns, const TextAt &textAt, TextWidths &widths)
{
    constexpr bool textsStayPut = std::is_reference_v<decltype(textAt(0, 0))>;
    std::vector<ColumnFit> fits(size_t(columns), ColumnFit(widths, textsStayPut));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fits[size_t(column)].considerEstimate(textAt(row, column));
    }
    std::vector<int> unsettled;
    for (int column = 0; column < columns; ++column) {
        if (fits[size_t(column)].startExactPass())
            unsettled.push_back(column);
    }
    if (!unsettled.empty()) {
        for (int row = 0; row < rows; ++row) {
            for (int column : unsettled)
                fits[size_t(column)].considerExact(textAt(row, column));
        }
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
