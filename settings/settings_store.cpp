// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include "settings/regular_file.h"
#include "settings/settings_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView kSection = u"Setting";
// A close waits this long at most for another instance's write; then its position is not saved.
constexpr std::chrono::milliseconds kLockBudget { 1000 };

// Short sleeps of varying length, so that instances waiting together do not retry in step.
bool lockWithin(QLockFile &lock, std::chrono::milliseconds budget)
{
    const QDeadlineTimer deadline(budget);
    while (!lock.tryLock(0)) { // also breaks a lock whose owner is gone
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(5, 20));
    }
    return true;
}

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

ColorValue colorFrom(const SettingsFile &file, const ColorSetting &setting)
{
    const std::optional<QString> text = file.value(kSection, QString(setting.key));
    return (text ? toColorValue(*text) : std::nullopt).value_or(setting.defaultValue);
}

} // namespace

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsStore::userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/Kestrum/Kestrum.conf"_s;
}

void SettingsStore::report(const QString &message) const
{
    if (message == m_lastReport)
        return;
    m_lastReport = message;
    qWarning().noquote() << u"kestrum:"_s << message;
}

// The same line whether a read or a write finds it: one line per run for one trouble.
QString SettingsStore::refusal(const QString &why) const
{
    return u"settings file %1 %2: not used, the defaults apply"_s.arg(m_filePath, why);
}

SettingsFile SettingsStore::load() const
{
    QByteArray bytes;
    QString why;
    if (!RegularFile::read(RegularFile::resolve(m_filePath), &bytes, &why))
        report(refusal(why));
    return SettingsFile::parse(bytes);
}

bool SettingsStore::write(std::initializer_list<SettingValue> values)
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
    QLockFile lock(m_filePath + u".lock"_s);
    if (!lockWithin(lock, kLockBudget))
        return notSaved(lock.error() == QLockFile::LockFailedError
                            ? u"another instance kept it locked for a second"_s
                            : u"its lock cannot be made"_s);

    // The file as it is now, whoever wrote it last.
    const RegularFile::Target target = RegularFile::resolve(m_filePath);
    QByteArray bytes;
    QString why;
    if (!RegularFile::read(target, &bytes, &why)) {
        report(refusal(why));
        return false;
    }
    RegularFile::removeLeftovers(target.path);
    SettingsFile file = SettingsFile::parse(bytes);
    // A rewrite drops the lines that cannot be read: they are kept aside first.
    if (file.hasUnreadableLines() && !RegularFile::keepCopy(target.path, bytes, &why))
        return notSaved(why);
    for (const SettingValue &value : values)
        file.setValue(kSection, value.key.toString(), value.text);
    const QByteArray updated = file.toBytes();
    if (target.exists && updated == bytes)
        return true;
    return RegularFile::replace(target, updated, &why) || notSaved(why);
}

QString SettingsStore::read(QAnyStringView key, const QString &defaultText) const
{
    return load().value(kSection, key.toString()).value_or(defaultText);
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
    return colorFrom(load(), setting);
}

bool SettingsStore::setColor(const ColorSetting &setting, ColorValue value)
{
    return write(setting.key, QString::number(value));
}

OutcomeColors SettingsStore::outcomeColors() const
{
    const SettingsFile file = load();
    OutcomeColors colors;
    colors.surplus = colorFrom(file, Setting::surplusColor);
    colors.deficit = colorFrom(file, Setting::deficitColor);
    colors.zero = colorFrom(file, Setting::zeroColor);
    return colors;
}
