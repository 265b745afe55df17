// SPDX-License-Identifier: MIT
#pragma once

#include "balance/balance_calculation.h"
#include "balance/color_value.h"

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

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

// The per-user settings: text values under application "Kestrum", section "Setting", kept in an
// INI-style file. Each call opens the file afresh, so a value another instance wrote is seen at
// the next read; nothing is cached between calls.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME/Kestrum/Kestrum.conf, where Qt keeps per-user settings on Linux.
    static QString userFilePath();

    const QString &filePath() const { return m_filePath; }

    // The stored text, or the default when the key is absent. Reading never creates a key.
    QString read(QAnyStringView key, const QString &defaultText) const;
    // Creates the file, section and key as needed; a store that cannot be written stays as it was.
    void write(QAnyStringView key, const QString &text);

    // A window edge: the stored text (or the default's text) rounded to a 16-bit integer,
    // halves to even; 0 when that is not a number or out of range.
    std::int16_t position(QLatin1StringView key, float defaultValue) const;
    void setPosition(QLatin1StringView key, float value);

    ColorValue color(const ColorSetting &setting) const;
    void setColor(const ColorSetting &setting, ColorValue value);
    // The three outcome colours, read in the order KColor, AColor, SColor.
    OutcomeColors outcomeColors() const;

private:
    QString m_filePath;
};

// The conversions behind the typed accessors, exposed for testing.
namespace SettingText {
QString fromSingle(float value); // locale-independent shortest form, "4410" or "777.5"
std::optional<std::int16_t> toInt16(QStringView text);
std::optional<ColorValue> toColorValue(QStringView text);
} // namespace SettingText
