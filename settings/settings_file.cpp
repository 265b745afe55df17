// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <QChar>
#include <QStringDecoder>

#include <cstring>
#include <vector>

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Values may hold any text; line breaks and backslashes are escaped so each stays on its line.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += c;
        }
    }
    return out;
}

QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        if (value[i] == u'\\' && (next == u'\\' || next == u'n' || next == u'r')) {
            out += next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\\';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Text of bytes already known to be UTF-8; a byte-order mark in them stays a character.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless
                              | QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}

// The code point UTF-8 encodes at the start of the bytes and its length; length 0 where they
// are not UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, int> codePointAt(const uchar *p, qsizetype available)
{
    const uchar c = p[0];
    int length = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
    } else {
        return { 0, 0 };
    }
    if (available < length)
        return { 0, 0 };
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return { 0, 0 };
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))
        || (cp >= 0xD800 && cp <= 0xDFFF))
        return { 0, 0 };
    return { cp, length };
}

// What a line must be to be read at all: UTF-8 without a NUL byte.
bool readable(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = p + bytes.size();
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 high = 0x8080808080808080ULL;
    while (p < end) {
        if (end - p >= 8) { // eight plain ASCII bytes, none of them NUL, at a time
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (((word | (word - ones)) & high) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p == 0)
            return false;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = codePointAt(p, end - p).second;
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

bool isSpace(const uchar *p, qsizetype available, int *length)
{
    if (*p < 0x80) {
        *length = 1;
        return *p == ' ' || (*p >= '\t' && *p <= '\r');
    }
    const auto [cp, size] = codePointAt(p, available);
    *length = size;
    return size > 0 && QChar::isSpace(cp);
}

// Where the white space at the start ends, as QString::trimmed() sees it.
qsizetype leadingSpace(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype begin = 0;
    int length = 0;
    while (begin < bytes.size() && isSpace(data + begin, bytes.size() - begin, &length))
        begin += length;
    return begin;
}

// Without the white space at either end, as QString::trimmed() sees it.
QByteArrayView trimmed(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype begin = leadingSpace(bytes);
    qsizetype end = bytes.size();
    int length = 0;
    while (end > begin) {
        qsizetype start = end - 1; // the last code point starts after its continuation bytes
        while (start > begin && end - start < 4 && (data[start] & 0xC0) == 0x80)
            --start;
        if (!isSpace(data + start, end - start, &length) || start + length != end)
            break;
        end = start;
    }
    return bytes.sliced(begin, end - begin);
}

// One line: its bytes without the line break, and the break ("\n", "\r\n", or none at the end).
struct Line {
    qsizetype begin = 0;
    QByteArrayView content;
    QByteArrayView ending;
    // The bytes the line is read from: a byte-order mark counts only at the file's first bytes.
    QByteArrayView text() const
    {
        return begin == 0 && content.startsWith(kByteOrderMark) ? content.sliced(3) : content;
    }
};

class Lines {
public:
    explicit Lines(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool next(Line *line)
    {
        if (m_at >= m_bytes.size())
            return false;
        const char *start = m_bytes.data() + m_at;
        const auto *found
            = static_cast<const char *>(std::memchr(start, '\n', m_bytes.size() - m_at));
        const qsizetype breakAt = found ? found - m_bytes.data() : m_bytes.size();
        const qsizetype contentEnd
            = found && breakAt > m_at && m_bytes[breakAt - 1] == '\r' ? breakAt - 1 : breakAt;
        const qsizetype next = found ? breakAt + 1 : breakAt;
        line->begin = m_at;
        line->content = m_bytes.sliced(m_at, contentEnd - m_at);
        line->ending = m_bytes.sliced(contentEnd, next - contentEnd);
        m_at = next;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// The form of a line, before anyone asks whether its bytes can be read.
struct Shape {
    enum Kind { Blank, Comment, Header, Entry, NoKey } kind = NoKey;
    bool bracket = false; // its first character (after white space) is '['
    QByteArrayView name; // of a header
    QByteArrayView key; // and value of an entry, still escaped
    QByteArrayView value;
};

Shape shapeOf(const Line &line)
{
    Shape shape;
    const QByteArrayView text = trimmed(line.text());
    if (text.isEmpty()) {
        shape.kind = Shape::Blank;
    } else if (text.front() == ';' || text.front() == '#') {
        shape.kind = Shape::Comment;
    } else if (shape.bracket = text.front() == '['; shape.bracket && text.back() == ']') {
        shape.kind = Shape::Header;
        shape.name = trimmed(text.sliced(1, text.size() - 2));
    } else if (const qsizetype equals = text.indexOf('='); equals > 0) {
        shape.kind = Shape::Entry;
        shape.key = trimmed(text.first(equals));
        shape.value = trimmed(text.sliced(equals + 1));
    }
    return shape;
}

// Only a line that begins with "[" can be a header of any kind: the others need no closer look
// outside the section a pass is after.
bool mayBeHeader(const Line &line)
{
    const QByteArrayView text = line.text();
    const qsizetype begin = leadingSpace(text);
    return begin < text.size() && text[begin] == '[';
}

// A line that begins like a section header but cannot be read as a key (a name that is not
// UTF-8, a NUL byte, text after the bracket) is still a header, of a section nobody can name.
bool isUnreadableHeader(const Line &line, const Shape &shape)
{
    if (!shape.bracket || shape.kind == Shape::Blank || shape.kind == Shape::Comment)
        return false;
    return shape.kind == Shape::NoKey || !readable(line.content);
}

// Whether toBytes() keeps the line: blank lines and headers always stay (a header that cannot be
// read too, so that the keys below it never join the section before it); the others if they can
// be read as comments or keys.
bool kept(const Line &line)
{
    const QByteArrayView text = line.text();
    const qsizetype begin = leadingSpace(text);
    if (begin == text.size() || text[begin] == '[')
        return true;
    if (!readable(line.content))
        return false;
    // A key before the first "=": a line that starts with one has none.
    return text[begin] == ';' || text[begin] == '#'
        || (text[begin] != '=' && text.sliced(begin + 1).contains('='));
}

// Which section the lines are in.
class SectionTracker {
public:
    explicit SectionTracker(const QByteArray &wanted)
        : m_wanted(wanted)
        , m_inside(wanted.isEmpty()) // the lines before any header are in the unnamed section
    {
    }
    // True when the line is a header (of the wanted section or not).
    bool passes(const Line &line, const Shape &shape)
    {
        if (shape.kind == Shape::Header)
            m_inside = shape.name == m_wanted && readable(line.content);
        else if (isUnreadableHeader(line, shape))
            m_inside = false;
        else
            return false;
        return true;
    }
    bool inside() const { return m_inside; }

private:
    QByteArray m_wanted;
    bool m_inside;
};

// Collects the text line by line; lines of the source that follow each other are copied in one
// go.
class Writer {
public:
    Writer(QByteArrayView source, QByteArrayView lineBreak)
        : m_source(source)
        , m_break(lineBreak)
    {
        m_out.reserve(source.size() + 256);
    }

    // A line of the source as it is.
    void put(const Line &line)
    {
        guardByteOrderMark(line.begin, line.content);
        closeLastLine();
        if (m_runEnd != line.begin) {
            flush();
            m_runBegin = line.begin;
        }
        m_runEnd = line.begin + line.content.size() + line.ending.size();
        m_open = line.ending.isEmpty();
        m_empty = false;
    }
    // Other text in place of a line of the source that begins there, or a new line (-1).
    void put(qsizetype begin, QByteArrayView content, QByteArrayView ending)
    {
        guardByteOrderMark(begin, content);
        closeLastLine();
        flush();
        m_out += content;
        m_out += ending;
        m_open = ending.isEmpty();
        m_empty = false;
    }
    void putNew(const QByteArray &content) { put(-1, content, m_break); }
    QByteArrayView text()
    {
        flush();
        return m_out;
    }
    QByteArray finish()
    {
        flush();
        return std::move(m_out);
    }

private:
    // A byte-order mark that was not at the file's start must not come there when the lines
    // before it are left out: a blank line goes first, the same whichever of them are.
    void guardByteOrderMark(qsizetype begin, QByteArrayView content)
    {
        if (m_empty && begin != 0 && content.startsWith(kByteOrderMark)) {
            m_out += '\n';
            m_empty = false;
        }
    }
    // The file's last line had no line break; a line after it gives it one.
    void closeLastLine()
    {
        if (!m_open)
            return;
        flush();
        m_out += m_break;
        m_open = false;
    }
    void flush()
    {
        if (m_runEnd > m_runBegin)
            m_out.append(m_source.data() + m_runBegin, m_runEnd - m_runBegin);
        m_runBegin = m_runEnd = -1;
    }

    QByteArrayView m_source;
    QByteArrayView m_break;
    QByteArray m_out;
    qsizetype m_runBegin = -1; // the source's bytes not yet copied
    qsizetype m_runEnd = -1;
    bool m_empty = true;
    bool m_open = false; // the last line has no line break yet
};

// Whether the text, as toBytes() will write it, ends in a blank line; nullopt where it is empty.
std::optional<bool> endsInBlankLine(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    while (end > 0) {
        qsizetype begin = end - 1; // the last line's break, if it has one, is at end - 1
        while (begin > 0 && bytes[begin - 1] != '\n')
            --begin;
        Line line;
        Lines(bytes.sliced(begin)).next(&line);
        line.begin += begin;
        if (kept(line))
            return line.content.trimmed().isEmpty();
        end = begin;
    }
    return std::nullopt;
}

QByteArray entryText(const QString &key, const QString &text)
{
    return (key + u'=' + escaped(text)).toUtf8();
}

} // namespace

SettingsFile::SettingsFile(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
}

QList<std::optional<QString>> SettingsFile::values(QStringView section,
                                                   const QList<QString> &keys) const
{
    QList<QByteArray> wanted;
    for (const QString &key : keys)
        wanted.append(key.toUtf8());
    std::vector<std::optional<QByteArrayView>> found(keys.size());
    SectionTracker sections(section.toUtf8());
    Lines lines(m_bytes);
    Line line;
    while (lines.next(&line)) {
        if (!sections.inside() && !mayBeHeader(line))
            continue;
        const Shape shape = shapeOf(line);
        if (sections.passes(line, shape) || !sections.inside() || shape.kind != Shape::Entry)
            continue;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (shape.key == wanted[i] && readable(line.content))
                found[i] = shape.value;
        }
    }
    QList<std::optional<QString>> result;
    for (const std::optional<QByteArrayView> &value : found)
        result.append(value ? std::optional(unescaped(decoded(*value))) : std::nullopt);
    return result;
}

std::optional<QString> SettingsFile::value(QStringView section, QStringView key) const
{
    return values(section, { key.toString() }).front();
}

QByteArray SettingsFile::rewritten(QStringView section,
                                   const QList<std::pair<QString, QString>> &values,
                                   bool leaveOutUnreadable, bool *leftOut) const
{
    // The last text given for a key is the one set.
    QList<std::pair<QString, QString>> entries;
    for (const auto &value : values) {
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto &entry) {
            return entry.first == value.first;
        });
        if (same == entries.end())
            entries.append(value);
        else
            same->second = value.second;
    }
    QList<QByteArray> keys;
    for (const auto &entry : entries)
        keys.append(entry.first.toUtf8());
    const QByteArray sectionName = section.toUtf8();

    // First pass: where each key's last line is, and where new keys go (after the last key, or
    // the header, of the section's last block).
    std::vector<qsizetype> lastLine(entries.size(), -1);
    qsizetype newKeysAfter = -1;
    qsizetype crlf = 0;
    qsizetype lf = 0;
    if (!entries.isEmpty()) {
        SectionTracker sections(sectionName);
        Lines lines(m_bytes);
        Line line;
        while (lines.next(&line)) {
            crlf += line.ending.size() == 2 ? 1 : 0;
            lf += line.ending.size() == 1 ? 1 : 0;
            if (!sections.inside() && !mayBeHeader(line))
                continue;
            const Shape shape = shapeOf(line);
            if (sections.passes(line, shape)) {
                if (sections.inside())
                    newKeysAfter = line.begin;
                continue;
            }
            if (!sections.inside() || shape.kind != Shape::Entry || !readable(line.content))
                continue;
            if (newKeysAfter >= 0)
                newKeysAfter = line.begin;
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (shape.key == keys[i])
                    lastLine[i] = line.begin;
            }
        }
    }
    // New lines take the line break most lines have.
    const QByteArrayView lineBreak = crlf > lf ? QByteArrayView("\r\n") : QByteArrayView("\n");
    QList<QByteArray> newLines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (lastLine[i] < 0)
            newLines.append(entryText(entries[i].first, entries[i].second));
    }

    // Second pass: the text with the keys' lines replaced, their earlier lines left out and the
    // new keys in place.
    Writer out(m_bytes, lineBreak);
    bool any = false;
    SectionTracker sections(sectionName);
    Lines lines(m_bytes);
    Line line;
    while (lines.next(&line)) {
        if (leaveOutUnreadable && !kept(line)) {
            any = true;
            continue;
        }
        if (!sections.inside() && !mayBeHeader(line)) {
            out.put(line);
            continue;
        }
        const Shape shape = shapeOf(line);
        qsizetype owned = -1;
        if (!sections.passes(line, shape) && sections.inside() && shape.kind == Shape::Entry) {
            for (qsizetype i = 0; i < keys.size() && owned < 0; ++i) {
                if (shape.key == keys[i] && readable(line.content))
                    owned = i;
            }
        }
        if (owned < 0) {
            out.put(line);
        } else if (line.begin == lastLine[owned]) {
            const QByteArray bom = line.text().size() < line.content.size()
                ? kByteOrderMark.toByteArray()
                : QByteArray();
            out.put(line.begin, bom + entryText(entries[owned].first, entries[owned].second),
                    line.ending);
        } // else an earlier line of a key that is set: left out
        if (line.begin == newKeysAfter) {
            for (const QByteArray &newLine : newLines)
                out.putNew(newLine);
        }
    }
    if (newKeysAfter < 0 && !newLines.isEmpty()) {
        // A blank line before the new section, unless the file (as it will be written) has one.
        if (!endsInBlankLine(out.text()).value_or(true))
            out.putNew({});
        out.putNew('[' + sectionName + ']');
        for (const QByteArray &newLine : newLines)
            out.putNew(newLine);
    }
    if (leftOut)
        *leftOut = any;
    return out.finish();
}

void SettingsFile::setValues(QStringView section, const QList<std::pair<QString, QString>> &values)
{
    m_bytes = rewritten(section, values, false, nullptr);
}

void SettingsFile::setValue(QStringView section, QStringView key, const QString &text)
{
    setValues(section, { { key.toString(), text } });
}

QByteArray SettingsFile::withValues(QStringView section,
                                    const QList<std::pair<QString, QString>> &values,
                                    bool *leftOut) const
{
    return rewritten(section, values, true, leftOut);
}

bool SettingsFile::hasUnreadableLines() const
{
    Lines lines(m_bytes);
    Line line;
    while (lines.next(&line)) {
        if (!kept(line))
            return true;
    }
    return false;
}

QByteArray SettingsFile::toBytes(bool *leftOut) const
{
    return rewritten({}, {}, true, leftOut);
}
