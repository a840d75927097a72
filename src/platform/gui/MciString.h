#pragma once

#include <QString>
#include <QtGlobal>

// The media command strings the viewer sends to its AVI device:
//   open "PATH" type AVIVideo alias NAME parent HANDLE style N
//   put NAME window at X Y WIDTH HEIGHT
//   play NAME, stop NAME, seek NAME to start, seek NAME to end, close NAME
//   status NAME mode | position | length
// each optionally followed by "wait" (every command completes before it
// returns anyway). Words are split at blanks; a double-quoted word may hold
// blanks, and "" inside it stands for one quotation mark, so that any path
// can be named. Positions and lengths count frames. The parent is a number
// from windowHandleOf. Replies are the media system's texts ("playing",
// "stopped", numbers); results are 0 or one of the error codes below.
namespace platform {

using MCIERROR = quint32;

constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_MISSING_COMMAND_STRING = 267;
constexpr MCIERROR MCIERR_PARAM_OVERFLOW = 268;
constexpr MCIERROR MCIERR_BAD_INTEGER = 270;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_NO_CLOSING_QUOTE = 294;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_CREATEWINDOW = 347;

// reply receives at most replyLength - 1 characters (none when reply is
// null or replyLength is 0); a longer reply fails with MCIERR_PARAM_OVERFLOW.
MCIERROR mciSendString(const QString &command, QString *reply, int replyLength);

// Quotes a path for an open command.
QString mciQuotedPath(const QString &path);

} // namespace platform
