// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Where the settings are kept: the per-user INI file on POSIX systems (IniFileBackend); another
// platform's own store (the registry, say) fits behind the same two calls. Keys are those of the
// program's one section, values are text.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;

    // The stored text of each key, all read from one state of the store; nullopt for a key that
    // is absent. Reading never creates anything.
    virtual QList<std::optional<QString>> values(const QList<QString> &keys) const = 0;
    // All the (key, text) pairs in one step, or none of them: false when nothing was saved, after
    // one line on stderr that says why.
    virtual bool write(const QList<std::pair<QString, QString>> &values) = 0;
};
