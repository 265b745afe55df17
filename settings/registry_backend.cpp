// SPDX-License-Identifier: MIT
#include "settings/registry_backend.h"

#include "settings/settings_store.h"

#include <QDebug>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

QString systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message
        = length ? QString::fromWCharArray(text, int(length)).trimmed() : u"error %1"_s.arg(error);
    LocalFree(text);
    return message;
}

// The lock every instance of the user takes around a write, and around a read of several keys:
// a named mutex of the session. One whose owner died (a crash inside a write) passes to the next
// waiter at once, which then writes anew.
class WriteLock {
public:
    explicit WriteLock(std::chrono::milliseconds budget)
        : m_mutex(CreateMutexW(nullptr, false, L"Local\\Kestrum.Settings"))
    {
        if (!m_mutex)
            return;
        const DWORD waited = WaitForSingleObject(m_mutex, DWORD(budget.count()));
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~WriteLock()
    {
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool held() const { return m_held; }

private:
    HANDLE m_mutex;
    bool m_held = false;
};

// An open registry key, closed with its owner.
class Key {
public:
    Key() = default;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    HKEY *out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// A value as text: REG_SZ as the program writes it, or a number someone stored as REG_DWORD.
std::optional<QString> readValue(HKEY key, const QString &name)
{
    const std::wstring valueName = wide(name);
    std::vector<wchar_t> buffer(64);
    for (;;) {
        DWORD type = 0;
        DWORD size = DWORD(buffer.size() * sizeof(wchar_t));
        const LSTATUS status
            = RegGetValueW(key, nullptr, valueName.c_str(),
                           RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND | RRF_RT_REG_DWORD,
                           &type, buffer.data(), &size);
        if (status == ERROR_MORE_DATA) { // it grew meanwhile, or the buffer was too small
            buffer.resize(size / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        if (type == REG_DWORD)
            return QString::number(*reinterpret_cast<const DWORD *>(buffer.data()));
        return QString::fromWCharArray(buffer.data()); // the registry ends it with a NUL
    }
}

long setText(void *key, const wchar_t *name, const wchar_t *text)
{
    const std::wstring value(text);
    return RegSetValueExW(static_cast<HKEY>(key), name, 0, REG_SZ,
                          reinterpret_cast<const BYTE *>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

RegistryBackend::Calls RegistryBackend::Calls::system()
{
    return { setText };
}

RegistryBackend::Options RegistryBackend::defaultOptions()
{
    return { Calls::system(), std::chrono::milliseconds(5000) };
}

RegistryBackend::RegistryBackend(QString keyPath)
    : RegistryBackend(std::move(keyPath), defaultOptions())
{
}

RegistryBackend::RegistryBackend(QString keyPath, const Options &options)
    : m_keyPath(std::move(keyPath))
    , m_options(options)
{
}

QString RegistryBackend::defaultKeyPath()
{
    return u"Software\\Kestrum\\Setting"_s;
}

void RegistryBackend::report(const QString &message) const
{
    if (message == m_lastReport)
        return;
    m_lastReport = message;
    qWarning().noquote() << u"kestrum:"_s << message;
}

QList<std::optional<QString>> RegistryBackend::values(const QList<QString> &keys) const
{
    QList<std::optional<QString>> found(keys.size());
    // A calculation waits a moment at most for a write of several keys to end, then reads on:
    // each value is whole all the same.
    const WriteLock lock(std::min(m_options.lockBudget, std::chrono::milliseconds(250)));
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(m_keyPath).c_str(), 0, KEY_QUERY_VALUE, key.out())
        != ERROR_SUCCESS)
        return found; // absent: every value is
    for (qsizetype i = 0; i < keys.size(); ++i)
        found[i] = readValue(key.get(), keys[i]);
    return found;
}

bool RegistryBackend::write(const QList<std::pair<QString, QString>> &values)
{
    const QString where = u"HKEY_CURRENT_USER\\"_s + m_keyPath;
    const auto notSaved = [&](const QString &why) {
        report(u"settings not saved to %1 (%2)"_s.arg(where, why));
        return false;
    };
    const WriteLock lock(m_options.lockBudget);
    if (!lock.held())
        return notSaved(u"another instance kept it locked"_s);
    Key key;
    const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, wide(m_keyPath).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                           nullptr, key.out(), nullptr);
    if (opened != ERROR_SUCCESS)
        return notSaved(systemMessage(DWORD(opened)));

    // What each value was, to put back should a later one fail.
    QList<std::optional<QString>> before;
    for (const auto &[name, text] : values)
        before.append(readValue(key.get(), name));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const LSTATUS status = m_options.calls.setValue(key.get(), wide(values[i].first).c_str(),
                                                        wide(values[i].second).c_str());
        if (status == ERROR_SUCCESS)
            continue;
        for (qsizetype j = 0; j < i; ++j) {
            const std::wstring name = wide(values[j].first);
            if (before[j])
                setText(key.get(), name.c_str(), wide(*before[j]).c_str());
            else
                RegDeleteValueW(key.get(), name.c_str());
        }
        return notSaved(systemMessage(DWORD(status)));
    }
    return true;
}

SettingsStore SettingsStore::forUser()
{
    return SettingsStore(std::make_unique<RegistryBackend>());
}
