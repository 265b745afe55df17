// SPDX-License-Identifier: MIT
#pragma once

#include "balance/color_value.h"

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <initializer_list>

class SettingsFile;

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

// The per-user settings: text values under application "Kestrum", section "Setting", kept in an
// INI-style file. Nothing is cached: every read reads the whole file anew, and every write takes
// the file's lock, reads the file as it is then, changes only its own keys and replaces the file
// in one step. So a value another instance wrote is seen at the next read, whatever the file's
// size and time, and two instances never undo each other's keys.
//
// Only a regular file (or a symlink to one) is used. Anything else there, or a write that cannot
// be completed, leaves the file as it was; the defaults apply and one line on stderr says why.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME/Kestrum/Kestrum.conf (normally ~/.config), where Qt keeps settings.
    static QString userFilePath();

    const QString &filePath() const { return m_filePath; }

    // The stored text, or the default when the key is absent. Reading never creates a key.
    QString read(QAnyStringView key, const QString &defaultText) const;
    // Creates the file, section and keys as needed, all in one write. False when nothing was
    // written: the lock was not had within a second, or the file could not be completely written.
    bool write(std::initializer_list<SettingValue> values);
    bool write(QAnyStringView key, const QString &text) { return write({ { key, text } }); }

    // A window edge: the stored text (or the default's text) rounded to a 16-bit integer,
    // halves to even; 0 when that is not a number or out of range.
    std::int16_t position(QLatin1StringView key, float defaultValue) const;
    // Tp and then Lf, in one write.
    bool setPosition(float top, float left);

    ColorValue color(const ColorSetting &setting) const;
    bool setColor(const ColorSetting &setting, ColorValue value);
    // The three outcome colours, read in the order KColor, AColor, SColor.
    OutcomeColors outcomeColors() const;

private:
    SettingsFile load() const;
    QString refusal(const QString &why) const;
    void report(const QString &message) const;

    QString m_filePath;
    mutable QString m_lastReport; // each distinct trouble is told once, not at every read
};
