// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The text of an INI-style settings file, line by line: "[section]" headers, "key=value" lines,
// comments (";", "#") and blank lines. Every value is text. Setting a value changes only that
// key's line; every other line is written back byte for byte, except lines that cannot be read
// at all (no key, a NUL byte, bytes that are not UTF-8), which the reader skips and a rewrite
// drops.
class SettingsFile {
public:
    static SettingsFile parse(const QByteArray &bytes);

    // The value of the key's last line in the section (sections may be split), if there is one.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Replaces the key's last line, dropping earlier ones; a new key goes after the section's
    // last key, a new section at the end of the file.
    void setValue(QStringView section, QStringView key, const QString &text);

    bool hasUnreadableLines() const;
    QByteArray toBytes() const;

private:
    enum class Kind { Kept, Section, Entry, Unreadable }; // Kept: a comment or a blank line
    struct Line {
        QByteArray raw; // without its line break
        Kind kind = Kind::Kept;
        QString section; // the section the line is in, or the one it opens
        QString key;
        QString value;
    };

    static Line entryLine(QStringView section, QStringView key, const QString &text);

    QList<Line> m_lines;
};
