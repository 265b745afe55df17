// SPDX-License-Identifier: MIT
// Runs under Wine on the offscreen platform. It checks what the Windows Qt build must provide
// (fonts for offscreen drawing, Qt's Japanese translation, the Windows styles), and on request
// fails, crashes or quits early, so that check.sh can show the runner reports each as a failure.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QTranslator>

#include <cstdlib>

namespace {

// Wine passes this on (it drops only QT_* variables).
QByteArray fault()
{
    return qgetenv("KESTRUM_RUNNER_FAULT");
}

// The widest row of ink of a drawn character, as a share of the width of all its ink: a yen
// sign has horizontal bars (well over half), a backslash only a slanted stroke.
double widestInkRow(const QFont &font, QChar character)
{
    QImage image(60, 60, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(character));
    painter.end();
    int left = image.width(), right = -1, widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int inked = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++inked;
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        widest = qMax(widest, inked);
    }
    return right < left ? 0.0 : double(widest) / (right - left + 1);
}

} // namespace

class WineRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void offscreenFontsAreTheJapaneseUiFont()
    {
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("IPAGothic")),
                 qPrintable(QFontDatabase::families().join(u", ")));
        // IPA Gothic draws U+005C as a yen sign, and '/' is a plain slant.
        const QFont font(QStringLiteral("IPAGothic"), 24);
        QCOMPARE_GT(widestInkRow(font, u'\\'), 0.6);
        QCOMPARE_LT(widestInkRow(font, u'/'), 0.4);
    }

    void qtsJapaneseTranslationLoads()
    {
        QTranslator translator;
        QVERIFY(translator.load(QLocale(QLocale::Japanese, QLocale::Japan),
                                QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    }

    void windowsStylesArePresent()
    {
        const QStringList styles = QStyleFactory::keys();
        QVERIFY2(styles.contains(QStringLiteral("windowsvista")), qPrintable(styles.join(u", ")));
        QVERIFY2(styles.contains(QStringLiteral("Windows")), qPrintable(styles.join(u", ")));
    }

    void typingReachesAField_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("income") << QStringLiteral("500");
        QTest::newRow("grouped") << QStringLiteral("1,234.5");
    }
    void typingReachesAField()
    {
        QFETCH(QString, keys);
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(&field, keys);
        QCOMPARE(field.text(), keys);
    }

    void faultOnRequest()
    {
        if (fault() == "fail")
            QFAIL("failing on request");
        if (fault() == "crash") {
            volatile int *nowhere = nullptr;
            *nowhere = 1;
        }
        if (fault() == "quit")
            std::exit(0); // status 0, but the run never reaches its end
    }

    void afterTheFault() { QVERIFY(true); }
};

QTEST_MAIN(WineRunnerTest)
#include "tst_wine_runner.moc"
