// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings_backend.h"

#include <QString>

#include <chrono>

// The settings in the per-user registry, Windows only: HKEY_CURRENT_USER\Software\Kestrum\Setting,
// one REG_SZ value per key, as the program's settings have always been kept there.
//
// Each value is written in one step by the registry itself, so instances never undo each other's
// keys. The pair a close writes (Tp, Lf) is written under a lock that every instance of the user
// takes, so two closes never mix their pairs; where a value of a write cannot be set, the values
// it had already set are put back as they were, and the write fails.
class RegistryBackend final : public SettingsBackend {
public:
    // The registry calls that writing goes through, so tests can make one fail.
    struct Calls {
        long (*setValue)(void *key, const wchar_t *name, const wchar_t *text);
        static Calls system();
    };
    struct Options {
        Calls calls;
        std::chrono::milliseconds lockBudget; // how long a write waits for another's
    };
    static Options defaultOptions();

    // A key under HKEY_CURRENT_USER: the program's own, or a test's.
    explicit RegistryBackend(QString keyPath = defaultKeyPath());
    RegistryBackend(QString keyPath, const Options &options);

    static QString defaultKeyPath();

    QList<std::optional<QString>> values(const QList<QString> &keys) const override;
    bool write(const QList<std::pair<QString, QString>> &values) override;

private:
    void report(const QString &message) const;

    QString m_keyPath;
    Options m_options;
    mutable QString m_lastReport; // each distinct trouble is told once
};
