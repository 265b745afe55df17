// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// Writes whole numbers as QLocale::toString(qlonglong) does (the locale's digits and digit
// grouping) at a fraction of its cost, since every calculation writes three of them. It takes
// part only where it was checked to write QLocale's text for every length of number; elsewhere
// (QLocale has a few grouping rules of its own) isUsable() is false and QLocale writes.
class WholeNumberWriter {
public:
    explicit WholeNumberWriter(const QLocale &locale);

    bool isUsable() const { return m_usable; }
    // The sizes of the lowest digit group and of those above it (3 and 3, or 3 and 2 in India).
    int lowestGroup() const { return m_lowest; }
    int higherGroups() const { return m_higher; }
    void append(QString &out, std::uint64_t value) const;

private:
    char32_t m_zero = U'0';
    QString m_group;
    int m_lowest = 3;
    int m_higher = 3;
    int m_shortestGrouped = 4; // the fewest digits that QLocale groups
    bool m_usable = false;
};
