// SPDX-License-Identifier: MIT
// A QtTest unit without Qt Gui, as the program's pure libraries have: it takes no -platform
// option, so the runner must not give it one.
#include <QLocale>
#include <QTest>

class WineGuilessTest : public QObject
{
    Q_OBJECT

private slots:
    void japaneseCurrencyForm()
    {
        QCOMPARE(QLocale(QLocale::Japanese, QLocale::Japan).toCurrencyString(180),
                 QStringLiteral("￥180"));
    }
};

QTEST_GUILESS_MAIN(WineGuilessTest)
#include "tst_wine_guiless.moc"
