/*
 * Finds a column's widest text while laying out as few texts as possible. Cached character figures
 * give each text an estimate, and texts near the best one are kept as candidates. startExactPass()
 * measures these and tells whether they settle the width; if not, the caller must feed all texts
 * again through considerExact().
 */
#include "app/findlist/ColumnFit.h"

#include <QTextLayout>

#include <algorithm>

namespace {

constexpr size_t MaxRememberedForms = 64;
constexpr size_t MaxCandidates = 128;

} // namespace

// The digit check must come last, as it reads both character tables, which in turn ask m_metrics.
TextWidths::TextWidths(const QFont &font)
    : m_font(font)
    , m_metrics(font)
    , m_tabularDigits(digitsShareOneAdvance())
{
}

double TextWidths::estimateUtf8(QByteArrayView utf8)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype size = utf8.size();
    double sum = 0;
    char32_t last = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        char32_t c = lead;
        int length = 1;
        if (lead >= 0xF0) {
            return std::numeric_limits<double>::infinity(); // beyond the table: measure it
        } else if (lead >= 0xE0 && i + 2 < size) {
            // The bytes E3 82 B5 give 0x3000 + 0x80 + 0x35 = U+30B5. The length checks keep a
            // sequence cut short from being read past the end.
            c = char32_t(lead & 0x0F) << 12 | char32_t(bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F);
            length = 3;
        } else if (lead >= 0xC0 && i + 1 < size) {
            c = char32_t(lead & 0x1F) << 6 | (bytes[i + 1] & 0x3F);
            length = 2;
        }
        sum += m_advances.of(QChar(char16_t(c)));
        last = c;
        i += length;
    }
    return size == 0 ? sum : sum + m_overhangs.of(QChar(char16_t(last)));
}

double TextWidths::exact(const QString &text) const
{
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    double widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Wide enough that only a line separator in the text starts a new line, yet within the
        // range of Qt's fixed-point layout numbers.
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

bool TextWidths::digitsShareOneAdvance()
{
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (m_advances.of(digit) != m_advances.of(u'0') || m_overhangs.of(digit) != m_overhangs.of(u'0'))
            return false;
    }
    return true;
}

bool ColumnFit::startExactPass()
{
    // Otherwise a first text like the last one estimated would pass for a repeat and go
    // unmeasured.
    forgetPrevious();
    if (m_bestEstimate < 0)
        return false;
    // With a best estimate of 200, a measured 199.6 lets the candidates decide, while 199.2 calls
    // for the full pass. So does an infinite estimate, which no width reaches.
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

void ColumnFit::considerExact(const QString &text)
{
    if (repeatsPrevious(text))
        return;
    // At a widest of 200, an estimate of 194 reaches 199.88 and is skipped; 195 reaches 200.9 and
    // is measured.
    if (m_widths->estimate(text) * EstimateSlackFactor + EstimateSlackPixels < m_widest)
        return;
    m_widest = std::max(m_widest, exactIfNew(text).value_or(0));
}

void ColumnFit::keepCandidate(double estimate, const QString &text)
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
    // Unless pruning frees half the room, it would soon run again at a full scan each time, so the
    // list is given up for the full pass.
    if (m_candidates.size() > MaxCandidates / 2) {
        m_candidatesOverflowed = true;
        m_candidates.clear();
    }
}

void ColumnFit::forgetPrevious()
{
    m_previous = nullptr;
    m_held = QString();
}

std::optional<double> ColumnFit::exactIfNew(const QString &text)
{
    for (const QString &form : m_measured) {
        if (m_widths->sameWidth(text, form))
            return std::nullopt;
    }
    // Past the limit a form may be measured again, which costs time but leaves the result the
    // same.
    if (m_measured.size() < MaxRememberedForms)
        m_measured.push_back(text);
    return m_widths->exact(text);
}
