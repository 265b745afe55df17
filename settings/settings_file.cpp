// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <QStringDecoder>

namespace {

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

std::optional<QString> decoded(const QByteArray &raw)
{
    if (raw.contains('\0'))
        return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(raw);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

} // namespace

SettingsFile SettingsFile::parse(const QByteArray &bytes)
{
    SettingsFile file;
    QList<QByteArray> raws = bytes.split('\n');
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        raws.removeLast(); // nothing follows the last line break
    QString section;
    for (const QByteArray &raw : raws) {
        Line line { raw, Kind::Unreadable, section, {}, {} };
        const std::optional<QString> text = decoded(raw);
        QStringView trimmed = text ? QStringView(*text).trimmed() : QStringView();
        if (file.m_lines.isEmpty() && trimmed.startsWith(QChar::ByteOrderMark))
            trimmed = trimmed.sliced(1).trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!text) {
            // stays unreadable
        } else if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            line.kind = Kind::Kept;
        } else if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            section = trimmed.sliced(1, trimmed.size() - 2).trimmed().toString();
            line.kind = Kind::Section;
            line.section = section;
        } else if (equals > 0 && !trimmed.first(equals).trimmed().isEmpty()) {
            line.kind = Kind::Entry;
            line.key = trimmed.first(equals).trimmed().toString();
            line.value = unescaped(trimmed.sliced(equals + 1).trimmed());
        }
        file.m_lines.append(std::move(line));
    }
    return file;
}

std::optional<QString> SettingsFile::value(QStringView section, QStringView key) const
{
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (it->kind == Kind::Entry && it->section == section && it->key == key)
            return it->value;
    }
    return std::nullopt;
}

SettingsFile::Line SettingsFile::entryLine(QStringView section, QStringView key,
                                           const QString &text)
{
    const QString value = escaped(text);
    return { (key.toString() + u'=' + value).toUtf8(), Kind::Entry, section.toString(),
             key.toString(), text };
}

void SettingsFile::setValue(QStringView section, QStringView key, const QString &text)
{
    bool found = false;
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        const Line &line = m_lines[i];
        if (line.kind != Kind::Entry || line.section != section || line.key != key)
            continue;
        if (found)
            m_lines.removeAt(i);
        else
            m_lines[i] = entryLine(section, key, text);
        found = true;
    }
    if (found)
        return;

    // After the last key (or the header) of the section's last block.
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section)
            insertAt = line.section == section ? i + 1 : insertAt;
        else if (line.kind == Kind::Entry && line.section == section && insertAt >= 0)
            insertAt = i + 1;
    }
    if (insertAt >= 0) {
        m_lines.insert(insertAt, entryLine(section, key, text));
        return;
    }
    // A blank line before the new section, unless the file (as it will be written) has one.
    const auto lastKept = std::find_if(m_lines.crbegin(), m_lines.crend(), [](const Line &line) {
        return line.kind != Kind::Unreadable;
    });
    if (lastKept != m_lines.crend() && !lastKept->raw.trimmed().isEmpty())
        m_lines.append({ {}, Kind::Kept, {}, {}, {} });
    m_lines.append(
        { (u'[' + section.toString() + u']').toUtf8(), Kind::Section, section.toString(), {}, {} });
    m_lines.append(entryLine(section, key, text));
}

bool SettingsFile::hasUnreadableLines() const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(),
                       [](const Line &line) { return line.kind == Kind::Unreadable; });
}

QByteArray SettingsFile::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Unreadable)
            out += line.raw + '\n';
    }
    return out;
}
