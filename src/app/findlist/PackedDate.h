#pragma once

#include <QString>
#include <QStringView>

// A date text "yyyy/mm/dd hh:nn:ss" kept as the number its digits spell, so a
// listed row holds eight bytes instead of a string of its own per date. The
// numbers order as the texts do; texts of any other form are not packed.
namespace PackedDate {

using Value = quint64;
constexpr Value Empty = 0;
constexpr Value NotPacked = ~Value(0);
constexpr qsizetype TextLength = 19;
using Buffer = char16_t[TextLength];

// Empty for the empty text, NotPacked for a text of another form.
Value pack(QStringView text);
// The text a value other than NotPacked was packed from, written to buffer.
QStringView unpack(Value value, Buffer &buffer);
QString unpack(Value value);

} // namespace PackedDate
