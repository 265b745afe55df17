// SPDX-License-Identifier: MIT
#include "balance/amount_field.h"

namespace AmountField {

namespace {
constexpr KeyCode kSpace = u' ';
constexpr KeyCode kZero = u'0';
constexpr KeyCode kNine = u'9';
} // namespace

KeyCode keyCodeOf(QChar typed)
{
    const char16_t c = typed.unicode();
    if (c < 0x80)
        return static_cast<KeyCode>(c);
    // Only the sign matters to the filter; keep the low bits so codes still tell characters apart.
    return static_cast<KeyCode>(0x8000 | (c & 0x7FFF));
}

KeyCode filterKey(KeyCode code)
{
    if (code >= kSpace && (code < kZero || code > kNine))
        return kNoKey;
    return code;
}

bool isLoneZero(QStringView text)
{
    return text == u"0";
}

Selection selectAll(QStringView text)
{
    return { 0, text.size() };
}

QString appendDigit(QStringView text, QChar digit)
{
    return text.toString().append(digit);
}

std::optional<QString> deleteLast(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype length = text.size() - 1;
    if (length > 0 && text[length].isLowSurrogate() && text[length - 1].isHighSurrogate())
        --length;
    return text.first(length).toString();
}

} // namespace AmountField
