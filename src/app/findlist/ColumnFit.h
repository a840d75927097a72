#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QByteArrayView>
#include <QString>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// Exact widths need a full text layout (microseconds per text); the sum of
// cached character advances is a cheap estimate that rules most texts out.
class TextWidths {
public:
    explicit TextWidths(const QFont &font);

    const QFont &font() const { return m_font; }
    // Texts that differ only in their digits then measure alike.
    bool digitsAreTabular() const { return m_tabularDigits; }

    // The same for UTF-8 bytes and for Latin-1 text, with no string made.
    double estimateUtf8(QByteArrayView utf8);
    double estimateLatin1(const char *text, int length)
    {
        double sum = 0;
        for (int i = 0; i < length; ++i)
            sum += m_advances.of(QChar(char16_t(static_cast<unsigned char>(text[i]))));
        return length == 0 ? sum : sum + m_overhangs.of(QChar(char16_t(static_cast<unsigned char>(text[length - 1]))));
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
    double exact(const QString &text) const;

    // Same width for certain, without touching the font: texts that differ
    // only in their digits measure alike when the digits share one advance.
    bool sameWidth(const QString &a, const QString &b) const
    {
        return m_tabularDigits ? sameDigitForm(a, b) : a == b;
    }

private:
    static bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

    // Equal but for the digits in the same places.
    static bool sameDigitForm(const QString &a, const QString &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != b[i] && !(isDigit(a[i]) && isDigit(b[i])))
                return false;
        }
        return true;
    }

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

    bool digitsShareOneAdvance();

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
    bool startExactPass();
    void considerExact(const QString &text);
    double widest() const { return m_widest; }

private:
    // Shaping may narrow the best text a little (a fraction of a pixel seen
    // with fallback fonts); candidates are kept with this much more room.
    static constexpr double NarrowingMarginPixels = 0.5;
    // Shaping hardly ever widens a text over the sum of its characters' own
    // advances (kerning mostly narrows, ligatures narrow); this leaves room
    // for the odd positive kerning pair.
    static constexpr double EstimateSlackFactor = 1.02;
    static constexpr double EstimateSlackPixels = 2.0;

    static bool nearBest(double estimate, double best)
    {
        return estimate * EstimateSlackFactor + EstimateSlackPixels >= best;
    }
    void keepCandidate(double estimate, const QString &text);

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

    void forgetPrevious();
    std::optional<double> exactIfNew(const QString &text);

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

// The exact widths: candidates first, then a pass over the rows only for the
// columns whose candidates did not settle the widest text. considerRow(row,
// columns, member) feeds the cells of those columns to that member.
template <typename ConsiderRow>
std::vector<double> settleExactWidths(std::vector<ColumnFit> &fits, int rows, const ConsiderRow &considerRow)
{
    std::vector<int> unsettled;
    for (size_t column = 0; column < fits.size(); ++column) {
        if (fits[column].startExactPass())
            unsettled.push_back(int(column));
    }
    if (!unsettled.empty()) {
        for (int row = 0; row < rows; ++row)
            considerRow(row, unsettled, &ColumnFit::considerExact);
    }
    std::vector<double> widest;
    for (const ColumnFit &fit : fits)
        widest.push_back(fit.widest());
    return widest;
}
