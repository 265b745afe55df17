// SPDX-License-Identifier: MIT
#pragma once

#include "settings/regular_file.h"
#include "settings/settings_backend.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>

// The settings in section "Setting" of an INI-style file, POSIX only.
//
// A read does not read the file again while it is unchanged: what was read is kept with the
// file's stamp (device, inode, size, times to the nanosecond), and read again when the stamp
// differs or is too recent to tell two changes apart, then kept only if its bytes differ. So a
// value another instance wrote is seen at the next read, and a large file costs one read per
// change, not one per calculation.
//
// Every write takes the write lock, reads the file as it is then, changes only its own keys and
// replaces the file in one step, so two instances never undo each other's keys. A write that
// cannot be completed leaves the file as it was. Only a regular file (or a symlink to one) is
// used: anything else there leaves the defaults in force, with one line on stderr.
class IniFileBackend final : public SettingsBackend {
public:
    struct Options {
        RegularFile::WriteCalls calls;
        std::chrono::milliseconds lockBudget; // how long a write waits for another's lock
    };
    static Options defaultOptions();

    explicit IniFileBackend(QString filePath);
    IniFileBackend(QString filePath, const Options &options);

    // $XDG_CONFIG_HOME/Kestrum/Kestrum.conf, as the XDG base directory rules have it.
    static QString userFilePath();

    QList<std::optional<QString>> values(const QList<QString> &keys) const override;
    bool write(const QList<std::pair<QString, QString>> &values) override;

private:
    // The file as last read: the bytes, their stamp and the values asked for so far.
    struct Seen {
        bool known = false;
        bool exists = false;
        RegularFile::Stamp stamp;
        bool settled = false;
        QByteArray bytes;
        QHash<QString, std::optional<QString>> values;
    };

    void refresh() const;
    void removeLeftoversAtStart();
    QString refusal(const QString &why) const;
    void report(const QString &message) const;

    QString m_filePath;
    Options m_options;
    mutable Seen m_seen;
    mutable QString m_lastReport; // each distinct trouble is told once, not at every read
};
