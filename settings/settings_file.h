// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The text of an INI-style settings file: "[section]" headers, "key=value" lines, comments (";",
// "#") and blank lines. Every value is text. Setting a value changes only that key's lines; every
// other line stays byte for byte, its line break (LF or CRLF) included.
//
// A line that cannot be read at all (no key, a NUL byte, bytes that are not UTF-8) holds no value,
// and toBytes() leaves it out, unless it begins like a section header ("["): then it still ends
// the section before it (the keys below belong to a section nobody can name) and is always kept,
// so a rewrite never moves those keys into another section.
//
// Every operation is one or two passes over the text, whatever the number of lines or of
// duplicate keys; nothing is held per line.
class SettingsFile {
public:
    explicit SettingsFile(QByteArray bytes = {});
    static SettingsFile parse(const QByteArray &bytes) { return SettingsFile(bytes); }

    // The value of each key's last line in the section (sections may be split), if there is one.
    QList<std::optional<QString>> values(QStringView section, const QList<QString> &keys) const;
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Each key's last line takes the new text, its earlier lines go; a new key goes after the
    // section's last key, a new section at the end of the file. One rewrite for all of them.
    void setValues(QStringView section, const QList<std::pair<QString, QString>> &values);
    void setValue(QStringView section, QStringView key, const QString &text);

    // Whether toBytes() leaves out lines that cannot be read.
    bool hasUnreadableLines() const;
    // The text as it is written back: the lines that cannot be read left out (and whether there
    // were any).
    QByteArray toBytes(bool *leftOut = nullptr) const;
    // What toBytes() would give after setValues(), in one pass and without changing this text.
    QByteArray withValues(QStringView section, const QList<std::pair<QString, QString>> &values,
                          bool *leftOut = nullptr) const;

private:
    QByteArray rewritten(QStringView section, const QList<std::pair<QString, QString>> &values,
                         bool leaveOutUnreadable, bool *leftOut) const;

    QByteArray m_bytes;
};
