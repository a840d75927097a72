/*
 * Turns date texts of one fixed form into numbers and back. pack checks each place against Form
 * and gathers the digits, adding one so that 0 can stand for the empty text; unpack takes the one
 * off and fills the buffer from the last place to the first.
 */
#include "app/findlist/PackedDate.h"

namespace PackedDate {

namespace {

// Where the form has its separators; every other place holds a digit.
constexpr char16_t Form[TextLength + 1] = u"0000/00/00 00:00:00";

bool isDigitPlace(qsizetype i)
{
    return Form[i] == u'0';
}

} // namespace

Value pack(QStringView text)
{
    if (text.isEmpty())
        return Empty;
    if (text.size() != TextLength)
        return NotPacked;
    Value digits = 0;
    for (qsizetype i = 0; i < TextLength; ++i) {
        const char16_t ch = text[i].unicode();
        if (!isDigitPlace(i)) {
            if (ch != Form[i])
                return NotPacked;
            continue;
        }
        if (ch < u'0' || ch > u'9')
            return NotPacked;
        // "2024/01/02 03:04:05" gathers 20240102030405 and is returned as 20240102030406. Fourteen
        // digits cannot reach NotPacked.
        digits = digits * 10 + (ch - u'0');
    }
    // Zero stays the empty text.
    return digits + 1;
}

QStringView unpack(Value value, Buffer &buffer)
{
    Q_ASSERT(value != NotPacked);
    if (value == Empty)
        return {};
    Value digits = value - 1;
    for (qsizetype i = TextLength - 1; i >= 0; --i) {
        if (!isDigitPlace(i)) {
            buffer[i] = Form[i];
            continue;
        }
        buffer[i] = char16_t(u'0' + digits % 10);
        digits /= 10;
    }
    // The view points into the caller's buffer and is good only as long as that is.
    return QStringView(buffer, TextLength);
}

QString unpack(Value value)
{
    Buffer buffer;
    return unpack(value, buffer).toString();
}

} // namespace PackedDate
