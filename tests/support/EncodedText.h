#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "util/TextEncoding.h"

namespace testsupport {

// A text written in an encoding as other programs write it (ICU's encoders;
// UTF-16 with its byte order mark); nothing when the encoding cannot hold it.
std::optional<QByteArray> encodedAs(const QString &text, TextEncoding encoding);

} // namespace testsupport
