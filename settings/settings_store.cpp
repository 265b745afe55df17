// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include "settings/settings_backend.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Locale-independent shortest form: "4410" or "777.5".
QString fromSingle(float value)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Only plain ASCII numbers are ours to read; the store never holds another form.
std::optional<QByteArray> asciiNumber(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    return text.toLatin1();
}

template<typename T>
std::optional<T> parseWhole(const QByteArray &digits)
{
    T value {};
    const char *end = digits.constData() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

double roundHalfToEven(double x)
{
    if (std::abs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

std::optional<std::int16_t> toInt16(QStringView text)
{
    const std::optional<QByteArray> number = asciiNumber(text);
    const std::optional<double> value = number ? parseWhole<double>(*number) : std::nullopt;
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double rounded = roundHalfToEven(*value);
    if (rounded < std::numeric_limits<std::int16_t>::min()
        || rounded > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

std::optional<ColorValue> toColorValue(QStringView text)
{
    const std::optional<QByteArray> number = asciiNumber(text);
    const std::optional<ColorValue> value = number ? parseWhole<ColorValue>(*number) : std::nullopt;
    if (!value || *value < 0 || *value > 0xFFFFFF) // the top byte of a colour is always 0
        return std::nullopt;
    return value;
}

ColorValue colorFrom(const std::optional<QString> &text, const ColorSetting &setting)
{
    return (text ? toColorValue(*text) : std::nullopt).value_or(setting.defaultValue);
}

} // namespace

SettingsStore::SettingsStore(std::unique_ptr<SettingsBackend> backend)
    : m_backend(std::move(backend))
{
}

SettingsStore::SettingsStore(SettingsStore &&) noexcept = default;
SettingsStore &SettingsStore::operator=(SettingsStore &&) noexcept = default;
SettingsStore::~SettingsStore() = default;

bool SettingsStore::write(std::initializer_list<SettingValue> values)
{
    QList<std::pair<QString, QString>> pairs;
    for (const SettingValue &value : values)
        pairs.append({ value.key.toString(), value.text });
    return m_backend->write(pairs);
}

QString SettingsStore::read(QAnyStringView key, const QString &defaultText) const
{
    return m_backend->values({ key.toString() }).front().value_or(defaultText);
}

std::int16_t SettingsStore::position(QLatin1StringView key, float defaultValue) const
{
    return toInt16(read(key, fromSingle(defaultValue))).value_or(0);
}

bool SettingsStore::setPosition(float top, float left)
{
    return write({ { Setting::top, fromSingle(top) }, { Setting::left, fromSingle(left) } });
}

ColorValue SettingsStore::color(const ColorSetting &setting) const
{
    return colorFrom(m_backend->values({ QString(setting.key) }).front(), setting);
}

bool SettingsStore::setColor(const ColorSetting &setting, ColorValue value)
{
    return write(setting.key, QString::number(value));
}

OutcomeColors SettingsStore::outcomeColors() const
{
    const QList<std::optional<QString>> texts = m_backend->values(
        { QString(Setting::surplusColor.key), QString(Setting::deficitColor.key),
          QString(Setting::zeroColor.key) });
    OutcomeColors colors;
    colors.surplus = colorFrom(texts[0], Setting::surplusColor);
    colors.deficit = colorFrom(texts[1], Setting::deficitColor);
    colors.zero = colorFrom(texts[2], Setting::zeroColor);
    return colors;
}
