// SPDX-License-Identifier: MIT
// For any text: nothing crashes, the numeric test and the conversion agree, a converted value
// is finite, and the currency form of it reads back to a value written the same way.
#include "balance/regional_format.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what, const QString &text)
{
    if (!condition) {
        std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::array formats = {
        RegionalFormat(QLocale("ja_JP")), RegionalFormat(QLocale("en_US")),
        RegionalFormat(QLocale("de_DE")), RegionalFormat(QLocale("fr_FR")),
        RegionalFormat(QLocale("de_CH")), RegionalFormat(QLocale("en_IN")),
        RegionalFormat(QLocale("ar_EG")), RegionalFormat(QLocale::c()),
    };
    if (size == 0)
        return 0;
    const RegionalFormat &format = formats[data[0] % formats.size()];
    // The high bit of the first byte reads the rest as UTF-16, which reaches lone surrogates.
    const auto *text = reinterpret_cast<const char *>(data + 1);
    const QString input = data[0] & 0x80
        ? QString(reinterpret_cast<const QChar *>(text), qsizetype((size - 1) / 2))
        : QString::fromUtf8(text, qsizetype(size - 1));

    const std::optional<double> value = format.toDouble(input);
    check(format.isNumeric(input) == value.has_value(), "numeric test and conversion disagree",
          input);
    if (!value)
        return 0;
    check(std::isfinite(*value), "conversion gave a non-finite value", input);
    const QString once = format.currency(*value);
    const std::optional<double> reread = format.toDouble(once);
    check(reread.has_value(), "currency form does not read back", once);
    check(format.currency(*reread) == once, "currency form does not round-trip", once);
    return 0;
}
