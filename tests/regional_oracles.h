// SPDX-License-Identifier: MIT
#pragma once

// Currency forms that other formatters on the user's machine write for a Qt locale: ICU (its own
// CLDR version) and the C library's strfmon (its own locale data). The tests read them back.

#include <QLocale>
#include <QString>

#include <unicode/unum.h>

#include <langinfo.h>
#include <locale.h>
#include <monetary.h>

#include <climits>
#include <cmath>
#include <optional>

namespace oracle {

// A formatter for one locale and style; decimals is how many fraction digits it writes.
class Icu {
public:
    Icu(const QLocale &locale, UNumberFormatStyle style)
    {
        QByteArray id = QLocale::languageToCode(locale.language()).toLatin1();
        if (locale.script() != QLocale::AnyScript)
            id += '_' + QLocale::scriptToCode(locale.script()).toLatin1();
        if (locale.territory() != QLocale::AnyTerritory)
            id += '_' + QLocale::territoryToCode(locale.territory()).toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        m_format = unum_open(style, nullptr, 0, id.constData(), nullptr, &status);
        // The user's currency is Qt's; ICU writes it in its own way for the locale.
        const QString iso = locale.currencySymbol(QLocale::CurrencyIsoCode);
        if (U_SUCCESS(status) && !iso.isEmpty())
            unum_setTextAttribute(m_format, UNUM_CURRENCY_CODE,
                                  reinterpret_cast<const UChar *>(iso.utf16()), int32_t(iso.size()),
                                  &status);
        if (U_FAILURE(status)) {
            unum_close(m_format);
            m_format = nullptr;
        } else {
            decimals = unum_getAttribute(m_format, UNUM_MAX_FRACTION_DIGITS);
        }
    }
    ~Icu() { unum_close(m_format); }
    Icu(const Icu &) = delete;
    Icu &operator=(const Icu &) = delete;

    bool isValid() const { return m_format != nullptr; }
    QString form(double value) const
    {
        UErrorCode status = U_ZERO_ERROR;
        UChar buffer[256];
        const int32_t length = unum_formatDouble(m_format, value, buffer, 256, nullptr, &status);
        return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar *>(buffer), length)
                                 : QString();
    }

    int decimals = -1;

private:
    UNumberFormat *m_format = nullptr;
};

// strfmon in the UTF-8 locale of the same name, national (%n) or international (%i) form.
class Strfmon {
public:
    Strfmon(const QLocale &locale, bool international)
        : m_international(international)
    {
        // The C library names a locale by language and territory; other scripts are modifiers.
        if (QLocale(locale.name()).script() != locale.script())
            return;
        m_locale
            = newlocale(LC_ALL_MASK, (locale.name().toLatin1() + ".UTF-8").constData(), nullptr);
        if (!m_locale)
            return;
        const char digits = *nl_langinfo_l(international ? INT_FRAC_DIGITS : FRAC_DIGITS, m_locale);
        decimals = digits == CHAR_MAX ? -1 : digits;
        isoCode = QString::fromUtf8(nl_langinfo_l(INT_CURR_SYMBOL, m_locale)).left(3);
    }
    ~Strfmon()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    Strfmon(const Strfmon &) = delete;
    Strfmon &operator=(const Strfmon &) = delete;

    bool isValid() const { return m_locale && decimals >= 0; }
    QString form(double value) const
    {
        char buffer[256];
        const ssize_t length
            = strfmon_l(buffer, sizeof buffer, m_locale, m_international ? "%i" : "%n", value);
        return length < 0 ? QString() : QString::fromUtf8(buffer, length);
    }

    int decimals = -1;
    QString isoCode;

private:
    locale_t m_locale = nullptr;
    bool m_international = false;
};

} // namespace oracle
