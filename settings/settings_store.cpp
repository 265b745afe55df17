// SPDX-License-Identifier: MIT
#include "settings/settings_store.h"

#include <QFile>
#include <QMap>
#include <QSettings>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView kApplication { "Kestrum" };
constexpr QLatin1StringView kSection { "Setting" };

QString sectionKey(QAnyStringView key)
{
    return kSection + u'/' + key.toString();
}

// QSettings rewrites the whole file at its next write, dropping whatever it could not parse, so
// an unparsable file is kept beside it first (once per distinct content).
void keepUnparsableCopy(const QString &path, const QByteArray &contents)
{
    for (int n = 0; n < 100; ++n) {
        QFile copy(path + ".unreadable"_L1 + (n == 0 ? QString() : u'-' + QString::number(n)));
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            copy.write(contents);
            return;
        }
        if (copy.open(QIODevice::ReadOnly) && copy.readAll() == contents)
            return;
        if (!copy.exists())
            return; // the folder cannot take a copy; nothing better to do
    }
}

// Values may hold any text; line breaks and backslashes are escaped so each stays on its line.
QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += c;
        }
    }
    return out;
}

QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        if (value[i] == u'\\' && (next == u'\\' || next == u'n' || next == u'r')) {
            out += next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\\';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Reads "[section]" and "key=value" lines, every value as text. Lines it cannot read are skipped
// and everything else stays usable.
bool readSettings(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray contents = device.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(contents);
    bool parsed = !decode.hasError() && !contents.contains('\0');

    QString section;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.sliced(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        const QStringView key = line.first(std::max<qsizetype>(equals, 0)).trimmed();
        if (key.isEmpty()) {
            parsed = false;
            continue;
        }
        const QString value = unescaped(line.sliced(equals + 1).trimmed());
        map.insert(section.isEmpty() ? key.toString() : section + u'/' + key.toString(), value);
    }
    if (!parsed) {
        if (const auto *file = qobject_cast<QFile *>(&device))
            keepUnparsableCopy(file->fileName(), contents);
    }
    return true;
}

bool writeSettings(QIODevice &device, const QSettings::SettingsMap &map)
{
    QMap<QString, QString> sections; // section -> its "key=value" lines
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(u'/');
        sections[slash < 0 ? QString() : it.key().first(slash)]
            += it.key().sliced(slash + 1) + u'=' + escaped(it.value().toString()) + u'\n';
    }
    QString out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += u'\n';
        if (!it.key().isEmpty())
            out += u'[' + it.key() + "]\n"_L1;
        out += it.value();
    }
    const QByteArray bytes = out.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format settingsFormat()
{
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("conf"), readSettings, writeSettings);
    return format;
}

QString readFrom(const QSettings &settings, QAnyStringView key, const QString &defaultText)
{
    const QVariant value = settings.value(sectionKey(key));
    return value.isValid() ? value.toString() : defaultText;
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

ColorValue colorFrom(const QSettings &settings, const ColorSetting &setting)
{
    return SettingText::toColorValue(readFrom(settings, setting.key, QString()))
        .value_or(setting.defaultValue);
}

} // namespace

namespace SettingText {

QString fromSingle(float value)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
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

} // namespace SettingText

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsStore::userFilePath()
{
    return QSettings(settingsFormat(), QSettings::UserScope, kApplication, kApplication).fileName();
}

QString SettingsStore::read(QAnyStringView key, const QString &defaultText) const
{
    return readFrom(QSettings(m_filePath, settingsFormat()), key, defaultText);
}

void SettingsStore::write(QAnyStringView key, const QString &text)
{
    QSettings settings(m_filePath, settingsFormat());
    settings.setValue(sectionKey(key), text);
    settings.sync();
}

std::int16_t SettingsStore::position(QLatin1StringView key, float defaultValue) const
{
    return SettingText::toInt16(read(key, SettingText::fromSingle(defaultValue))).value_or(0);
}

void SettingsStore::setPosition(QLatin1StringView key, float value)
{
    write(key, SettingText::fromSingle(value));
}

ColorValue SettingsStore::color(const ColorSetting &setting) const
{
    return colorFrom(QSettings(m_filePath, settingsFormat()), setting);
}

void SettingsStore::setColor(const ColorSetting &setting, ColorValue value)
{
    write(setting.key, QString::number(value));
}

OutcomeColors SettingsStore::outcomeColors() const
{
    const QSettings settings(m_filePath, settingsFormat());
    OutcomeColors colors;
    colors.surplus = colorFrom(settings, Setting::surplusColor);
    colors.deficit = colorFrom(settings, Setting::deficitColor);
    colors.zero = colorFrom(settings, Setting::zeroColor);
    return colors;
}
