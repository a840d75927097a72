#include "ResultWriter.h"

#include <QString>

#include "platform/PathCodec.h"
#include "util/FileOperation.h"

namespace {

constexpr size_t flushAt = 1 << 16;
constexpr char hexDigits[] = "0123456789abcdef";

bool isC1Lead(unsigned char lead, unsigned char next)
{
    return lead == 0xC2 && next >= 0x80 && next <= 0x9F;
}

// Whether any byte of the text needs an escape in either form.
bool plain(QByteArrayView utf8, bool json)
{
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || (json && c == '"')
            || (i + 1 < utf8.size() && isC1Lead(c, static_cast<unsigned char>(utf8[i + 1]))))
            return false;
    }
    return true;
}

void appendHex(std::string &out, const char *prefix, unsigned char c)
{
    out += prefix;
    out += hexDigits[c >> 4];
    out += hexDigits[c & 0xF];
}

void appendEscaped(std::string &out, QByteArrayView utf8, bool json)
{
    if (plain(utf8, json)) {
        out.append(utf8.data(), size_t(utf8.size()));
        return;
    }
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (i + 1 < utf8.size() && isC1Lead(c, static_cast<unsigned char>(utf8[i + 1]))) {
            appendHex(out, "\\u00", static_cast<unsigned char>(utf8[++i]));
            continue;
        }
        switch (c) {
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (json && c == '"') {
            out += "\\\"";
        } else if (json && (c == '\b' || c == '\f')) {
            out += c == '\b' ? "\\b" : "\\f";
        } else if (c < 0x20 || c == 0x7F) {
            appendHex(out, json ? "\\u00" : "\\x", c);
        } else {
            out += char(c);
        }
    }
}

// A name's bytes as UTF-8: kept when they are UTF-8, else their shown form.
QByteArray utf8Of(QByteArrayView raw, bool inArchive)
{
    if (raw.isValidUtf8())
        return raw.toByteArray();
    return (inArchive ? QString::fromUtf8(raw) : platform::shownFileName(raw)).toUtf8();
}

} // namespace

std::string escapeTabField(QByteArrayView utf8)
{
    std::string out;
    appendEscaped(out, utf8, false);
    return out;
}

std::string escapeJsonString(QByteArrayView utf8)
{
    std::string out;
    appendEscaped(out, utf8, true);
    return out;
}

ResultWriter::ResultWriter(std::FILE *out, Options options) : m_out(out), m_options(options)
{
    m_buffer.reserve(flushAt + 4096);
}

ResultWriter::~ResultWriter()
{
    flush();
}

void ResultWriter::flush()
{
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    m_buffer.clear();
}

void ResultWriter::appendField(QByteArrayView utf8)
{
    appendEscaped(m_buffer, utf8, m_options.json);
}

void ResultWriter::appendName(QByteArrayView raw, bool inArchive)
{
    if (raw.isValidUtf8())
        appendField(raw);
    else
        appendField(utf8Of(raw, inArchive));
}

// A folder's text changes only from one folder to the next: it is kept as
// its escaped field, and a child's is its parent's with one name more.
void ResultWriter::appendFolder(const FolderNode *folder)
{
    if (folder != m_folder.get()) {
        if (m_folder && folder->parent() == m_folder.get() && !m_folder->isArchive()) {
            appendEscaped(m_folderField, utf8Of(folder->rawName(), false), m_options.json);
            if (!folder->isArchive())
                m_folderField += '/';
        } else {
            m_folderField.clear();
            appendEscaped(m_folderField, folder->shownPath().toUtf8(), m_options.json);
        }
        // Held, so that no later folder at the same address passes for it.
        m_folder = folder->shared_from_this();
    }
    m_buffer += m_folderField;
}

void ResultWriter::write(const FoundEntry &entry)
{
    char number[FileOperation::MaxDateTextLength];
    const auto asciiField = [&](int length) { m_buffer.append(number, size_t(length)); };
    const auto size = [&] {
        if (entry.isFolderOnDisk())
            m_buffer += "<Dir>";
        else if (entry.described)
            asciiField(FileOperation::WriteSizeText(entry.size, !m_options.bytes, number));
    };
    const auto date = [&](qint64 seconds) {
        if (entry.described)
            asciiField(FileOperation::WriteDateText(seconds, number));
    };
    const auto attributes = [&] { asciiField(FileOperation::WriteAttributeText(entry.attributes, number)); };
    const auto tag = [&] {
        if (entry.inArchive())
            appendField(entry.archiveKind->toUtf8());
    };

    if (!m_options.json) {
        appendName(entry.rawName, entry.inArchive());
        m_buffer += '\t';
        appendFolder(entry.folder);
        m_buffer += '\t';
        size();
        m_buffer += '\t';
        attributes();
        m_buffer += '\t';
        date(entry.created);
        m_buffer += '\t';
        date(entry.written);
        m_buffer += '\t';
        date(entry.accessed);
        m_buffer += '\t';
        tag();
        m_buffer += '\n';
    } else {
        // The keys in the order QJsonObject has always written them.
        m_buffer += "{\"accessed\":\"";
        date(entry.accessed);
        m_buffer += "\",\"attributes\":\"";
        attributes();
        m_buffer += "\",\"created\":\"";
        date(entry.created);
        m_buffer += "\",\"folder\":\"";
        appendFolder(entry.folder);
        m_buffer += "\",\"modified\":\"";
        date(entry.written);
        m_buffer += "\",\"name\":\"";
        appendName(entry.rawName, entry.inArchive());
        m_buffer += "\",\"size\":\"";
        size();
        m_buffer += "\",\"tag\":\"";
        tag();
        m_buffer += "\"}\n";
    }
    if (m_buffer.size() >= flushAt)
        flush();
}
