// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

class SettingsBackend;

// One colour setting: its key and the colour used while it is absent or unusable.
struct ColorSetting {
    QLatin1StringView key;
    ColorValue defaultValue;
};

namespace Setting {
inline constexpr QLatin1StringView top { "Tp" }; // main window's top edge, twips
inline constexpr QLatin1StringView left { "Lf" }; // main window's left edge, twips
inline constexpr ColorSetting surplusColor { QLatin1StringView("KColor"), 0 };
inline constexpr ColorSetting deficitColor { QLatin1StringView("AColor"), 16576 };
inline constexpr ColorSetting zeroColor { QLatin1StringView("SColor"), 16711680 };
} // namespace Setting

struct SettingValue {
    QAnyStringView key;
    QString text;
};

// The per-user settings: text values under application "Kestrum", section "Setting", with their
// defaults and conversions. Where they are kept is the backend's business: an INI-style file on
// POSIX systems (IniFileBackend), the registry on Windows (RegistryBackend); each says what a
// read and a write promise. A value another instance wrote is
// seen at the next read; a write changes only its own keys, all in one step.
class SettingsStore {
public:
    // The user's own settings, where the platform keeps them: the INI-style file below on POSIX
    // systems, the registry on Windows.
    static SettingsStore forUser();
    // The settings in that INI-style file (POSIX systems).
    explicit SettingsStore(QString filePath);
    explicit SettingsStore(std::unique_ptr<SettingsBackend> backend);
    SettingsStore(SettingsStore &&) noexcept;
    SettingsStore &operator=(SettingsStore &&) noexcept;
    ~SettingsStore();

    // $XDG_CONFIG_HOME/Kestrum/Kestrum.conf (normally ~/.config; POSIX systems).
    static QString userFilePath();

    // The stored text, or the default when the key is absent. Reading never creates a key.
    QString read(QAnyStringView key, const QString &defaultText) const;
    // Creates the file, section and keys as needed, all in one write. False when nothing was
    // written: the lock was not had in time, or the file could not be completely written.
    bool write(std::initializer_list<SettingValue> values);
    bool write(QAnyStringView key, const QString &text) { return write({ { key, text } }); }

    // A window edge: the stored text (or the default's text) rounded to a 16-bit integer,
    // halves to even; 0 when that is not a number or out of range.
    std::int16_t position(QLatin1StringView key, float defaultValue) const;
    // Tp and then Lf, in one write.
    bool setPosition(float top, float left);

    ColorValue color(const ColorSetting &setting) const;
    bool setColor(const ColorSetting &setting, ColorValue value);
    // The three outcome colours, read in the order KColor, AColor, SColor, from one state of the
    // store.
    OutcomeColors outcomeColors() const;

private:
    std::unique_ptr<SettingsBackend> m_backend;
};
