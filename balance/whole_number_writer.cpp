// SPDX-License-Identifier: MIT
#include "balance/whole_number_writer.h"

WholeNumberWriter::WholeNumberWriter(const QLocale &locale)
{
    const QString zero = locale.zeroDigit();
    if (zero.size() == 1)
        m_zero = zero.front().unicode();
    else if (zero.size() == 2 && zero.front().isHighSurrogate())
        m_zero = QChar::surrogateToUcs4(zero.front(), zero.back());
    else
        return;
    m_group = locale.groupSeparator();

    // Learn the grouping from QLocale's own forms, then check every length of number against it.
    const auto digitsBeforeFirstGroup
        = [&](const QString &text) { return m_group.isEmpty() ? -1 : int(text.indexOf(m_group)); };
    m_shortestGrouped = 0;
    QString probe;
    for (int length = 1; length <= 19 && m_shortestGrouped == 0; ++length) {
        probe = locale.toString(qlonglong(QByteArray(length, '1').toLongLong()));
        if (digitsBeforeFirstGroup(probe) > 0)
            m_shortestGrouped = length;
    }
    if (m_shortestGrouped == 0)
        m_shortestGrouped = 20; // never groups
    const QStringList groups = locale.toString(1234567890123456789LL).split(m_group);
    if (!m_group.isEmpty() && groups.size() >= 3) {
        const qsizetype digitLength = zero.size();
        m_lowest = int(groups.back().size() / digitLength);
        m_higher = int(groups[groups.size() - 2].size() / digitLength);
    }

    m_usable = true;
    std::uint64_t value = 0;
    for (int length = 1; length <= 19; ++length) {
        value = value * 10 + std::uint64_t(length % 10);
        QString mine;
        append(mine, value);
        if (mine != locale.toString(qlonglong(value))) {
            m_usable = false;
            return;
        }
    }
}

void WholeNumberWriter::append(QString &out, std::uint64_t value) const
{
    char digits[20];
    int length = 0;
    do {
        digits[length++] = char(value % 10);
        value /= 10;
    } while (value != 0);

    // Two units for each digit and up to a separator after each: written once into out.
    char16_t buffer[20 * 2 * 2];
    char16_t *end = buffer;
    const bool grouped = length >= m_shortestGrouped;
    const bool oneUnitGroup = m_group.size() == 1;
    for (int i = length - 1; i >= 0; --i) {
        const char32_t digit = m_zero + char32_t(digits[i]);
        if (QChar::requiresSurrogates(digit)) {
            *end++ = QChar::highSurrogate(digit);
            *end++ = QChar::lowSurrogate(digit);
        } else {
            *end++ = char16_t(digit);
        }
        // A group separator follows digit i where the digits below it fill whole groups.
        if (grouped && i > 0
            && (i == m_lowest || (i > m_lowest && (i - m_lowest) % m_higher == 0))) {
            if (oneUnitGroup) {
                *end++ = m_group.front().unicode();
            } else {
                out.append(QStringView(buffer, end)).append(m_group);
                end = buffer;
            }
        }
    }
    out.append(QStringView(buffer, end));
}
