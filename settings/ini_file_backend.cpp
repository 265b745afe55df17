// SPDX-License-Identifier: MIT
#include "settings/ini_file_backend.h"

#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "settings/write_lock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSection = u"Setting";

} // namespace

IniFileBackend::Options IniFileBackend::defaultOptions()
{
    // A close waits this long at most for other instances' writes (a few milliseconds each, since
    // no lock can be stale); then its position is not saved.
    return { RegularFile::WriteCalls::system(), std::chrono::milliseconds(5000) };
}

IniFileBackend::IniFileBackend(QString filePath)
    : IniFileBackend(std::move(filePath), defaultOptions())
{
}

IniFileBackend::IniFileBackend(QString filePath, const Options &options)
    : m_filePath(std::move(filePath))
    , m_options(options)
{
    removeLeftoversAtStart();
}

QString IniFileBackend::userFilePath()
{
    // A relative XDG_CONFIG_HOME is to be ignored; without HOME, the account's own home folder.
    QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!config.startsWith(u'/')) {
        QString home = QFile::decodeName(qgetenv("HOME"));
        if (!home.startsWith(u'/')) {
            const passwd *account = ::getpwuid(::getuid());
            home = account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
        }
        config = home + u"/.config"_s;
    }
    return QDir::cleanPath(config + u"/Kestrum/Kestrum.conf"_s);
}

void IniFileBackend::report(const QString &message) const
{
    if (message == m_lastReport)
        return;
    m_lastReport = message;
    qWarning().noquote() << u"kestrum:"_s << message;
}

// The same line whether a read or a write finds it: one line per run for one trouble.
QString IniFileBackend::refusal(const QString &why) const
{
    return u"settings file %1 %2: not used, the defaults apply"_s.arg(m_filePath, why);
}

// What a crash in an earlier write left (its temporary, a lock file nobody holds) goes at start,
// not only at the next write; but only while no other instance can be writing, so that no live
// write loses its temporary.
void IniFileBackend::removeLeftoversAtStart()
{
    const RegularFile::Target target = RegularFile::resolve(m_filePath);
    if (!target.refusal.isEmpty())
        return;
    WriteLock lock(m_filePath);
    if (lock.tryLockForCleanUp())
        RegularFile::removeLeftovers(target.path);
}

void IniFileBackend::refresh() const
{
    const RegularFile::Target target = RegularFile::resolve(m_filePath);
    if (!target.refusal.isEmpty()) {
        report(refusal(target.refusal));
        m_seen = {};
        return;
    }
    if (m_seen.known && m_seen.exists == target.exists
        && (!target.exists || (m_seen.settled && m_seen.stamp == target.stamp)))
        return;
    RegularFile::Contents contents;
    QString why;
    if (!RegularFile::read(target, &contents, &why)) {
        report(refusal(why));
        m_seen = {};
        return;
    }
    if (m_seen.known && m_seen.exists == contents.exists && m_seen.bytes == contents.bytes) {
        // The same bytes: the values found in them still hold.
        m_seen.stamp = contents.stamp;
        m_seen.settled = contents.settled;
        return;
    }
    m_seen = { true, contents.exists, contents.stamp, contents.settled, std::move(contents.bytes),
               {} };
}

QList<std::optional<QString>> IniFileBackend::values(const QList<QString> &keys) const
{
    refresh();
    QList<QString> missing;
    for (const QString &key : keys) {
        if (!m_seen.values.contains(key) && !missing.contains(key))
            missing.append(key);
    }
    if (!missing.isEmpty()) {
        const QList<std::optional<QString>> found
            = SettingsFile(m_seen.bytes).values(kSection, missing);
        for (qsizetype i = 0; i < missing.size(); ++i)
            m_seen.values.insert(missing[i], found[i]);
    }
    QList<std::optional<QString>> result;
    for (const QString &key : keys)
        result.append(m_seen.values.value(key));
    return result;
}

bool IniFileBackend::write(const QList<std::pair<QString, QString>> &values)
{
    const auto notSaved = [this](const QString &why) {
        report(u"settings not saved to %1 (%2)"_s.arg(m_filePath, why));
        return false;
    };
    if (const RegularFile::Target target = RegularFile::resolve(m_filePath);
        !target.refusal.isEmpty()) {
        report(refusal(target.refusal));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(m_filePath).path()))
        return notSaved(u"its folder cannot be made"_s);
    WriteLock lock(m_filePath);
    QString why;
    if (!lock.lock(m_options.lockBudget, &why))
        return notSaved(why);

    // The file as it is now, whoever wrote it last.
    const RegularFile::Target target = RegularFile::resolve(m_filePath);
    RegularFile::Contents contents;
    if (!RegularFile::read(target, &contents, &why)) {
        report(refusal(why));
        return false;
    }
    RegularFile::removeLeftovers(target.path);
    bool leftOut = false;
    QByteArray updated = SettingsFile(contents.bytes).withValues(kSection, values, &leftOut);
    // A rewrite leaves out the lines that cannot be read: they are kept aside first.
    if (leftOut && !RegularFile::keepCopy(target.path, contents.bytes, m_options.calls, &why))
        return notSaved(why);
    if (!(contents.exists && updated == contents.bytes)
        && !RegularFile::replace(target, updated, m_options.calls, &why))
        return notSaved(why);

    // What is now there, as far as this write knows; the next read compares it with the file.
    m_seen = { true, true, {}, false, std::move(updated), {} };
    return true;
}

SettingsStore::SettingsStore(QString filePath)
    : SettingsStore(std::make_unique<IniFileBackend>(std::move(filePath)))
{
}

QString SettingsStore::userFilePath()
{
    return IniFileBackend::userFilePath();
}

SettingsStore SettingsStore::forUser()
{
    return SettingsStore(IniFileBackend::userFilePath());
}
