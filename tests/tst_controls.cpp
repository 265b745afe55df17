// SPDX-License-Identifier: MIT
#include "resources/program_icon.h"
#include "windows/text_colour.h"
#include "windows/twips_layout.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A palette of GNOME's dark style, as the gtk3 theme gives it.
QPalette darkPalette()
{
    QPalette dark;
    for (auto [role, color] : { std::pair { QPalette::Window, QColor(0x32, 0x32, 0x32) },
                                { QPalette::Base, QColor(0x24, 0x24, 0x24) },
                                { QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE) },
                                { QPalette::Text, QColor(0xEE, 0xEE, 0xEE) },
                                { QPalette::Button, QColor(0x3A, 0x3A, 0x3A) } })
        dark.setColor(role, color);
    return dark;
}

// The columns of a row of the picture that show the light panel, as first..last.
std::pair<int, int> panelSpan(const QImage &shot, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        if (shot.pixelColor(x, y) == TextColour::kPanel) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return { first, last };
}

} // namespace

// What the windows share: controls laid out in twips, the user's colours on them, the icon.
class TestControls : public QObject {
    Q_OBJECT

private slots:
    void colorValues_data();
    void colorValues();
    void controlsInTwipsAtNinetySixDpi();
    void textColorOfLabelsAndFields();
    void userColourReadsOnItsGround_data();
    void userColourReadsOnItsGround();
    void aDarkThemePutsTheColourOnALightPanelOffTheEdges();
    void colourLabelsGetPanelsOfOneWidth();
    void aCaptionTooWideForItsBoxGetsTheRoomToItsRight_data();
    void aCaptionTooWideForItsBoxGetsTheRoomToItsRight();
    void programIcon();
    void programIconCrispAtEveryScale_data();
    void programIconCrispAtEveryScale();
};

void TestControls::colorValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    QTest::newRow("red-orange") << 16576 << QColor(192, 64, 0);
    QTest::newRow("blue") << 16711680 << QColor(0, 0, 255);
    QTest::newRow("every channel different") << 0x123456 << QColor(0x56, 0x34, 0x12);
}

void TestControls::colorValues()
{
    QFETCH(int, value);
    QFETCH(QColor, color);
    QCOMPARE(TextColour::toQColor(value), color);
    QCOMPARE(TextColour::toColorValue(color), value);
}

void TestControls::controlsInTwipsAtNinetySixDpi()
{
    QWidget widget;
    QLabel control(&widget);
    TwipsLayout::setGeometry(&control, { 480, 120, 2415, 270 });
    QCOMPARE(control.geometry(), QRect(32, 8, 161, 18));
    QCOMPARE(TwipsLayout::geometry(&control), QRect(480, 120, 2415, 270));
}

void TestControls::textColorOfLabelsAndFields()
{
    QLabel label;
    TextColour::set(&label, 16576);
    QCOMPARE(TextColour::of(&label), 16576);
    QCOMPARE(label.palette().color(QPalette::Inactive, QPalette::WindowText), QColor(192, 64, 0));
}

// The user's colour stays as chosen wherever it reads at 4.5:1 on the theme's ground; else it
// stands on the light panel, darkened only where even that is not enough.
void TestControls::userColourReadsOnItsGround_data()
{
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<bool>("onPanel");
    QTest::addColumn<bool>("darkened");
    const QColor white(255, 255, 255), dialogGrey(0xEF, 0xEF, 0xEF), dark(0x24, 0x24, 0x24);
    const QColor black(0, 0, 0), redOrange(192, 64, 0), blue(0, 0, 255);
    QTest::newRow("light field, black (21:1)") << white << black << false << false;
    QTest::newRow("light field, red-orange (5.28:1)") << white << redOrange << false << false;
    QTest::newRow("light dialog, red-orange (4.59:1)") << dialogGrey << redOrange << false << false;
    QTest::newRow("light dialog, blue") << dialogGrey << blue << false << false;
    QTest::newRow("dark field, black") << dark << black << true << false;
    QTest::newRow("dark field, red-orange (2.6:1)") << dark << redOrange << true << false;
    QTest::newRow("dark field, blue (1.8:1)") << dark << blue << true << false;
    QTest::newRow("dark field, a light colour reads there")
        << dark << QColor(0xFF, 0xE0, 0x80) << false << false;
    // Pure red reads at 4.5:1 neither on the dark field (3.9:1) nor on the panel (3.8:1).
    QTest::newRow("dark field, pure red") << dark << QColor(255, 0, 0) << true << true;
    QTest::newRow("light field, yellow (1.07:1)") << white << QColor(255, 255, 0) << true << true;
}

void TestControls::userColourReadsOnItsGround()
{
    QFETCH(QColor, ground);
    QFETCH(QColor, chosen);
    QFETCH(bool, onPanel);
    QFETCH(bool, darkened);
    const TextColour::Shown shown = TextColour::shownOn(ground, chosen);
    QCOMPARE(shown.onPanel, onPanel);
    const QColor behind = onPanel ? TextColour::kPanel : ground;
    QVERIFY2(TextColour::contrast(shown.ink, behind) >= 4.5,
             qPrintable(QString::number(TextColour::contrast(shown.ink, behind))));
    if (!darkened) {
        QCOMPARE(shown.ink, chosen);
        return;
    }
    // The hue stays; a lightness a hundredth higher would not read.
    QCOMPARE(shown.ink.hslHue(), chosen.hslHue());
    QVERIFY(shown.ink.lightnessF() < chosen.lightnessF());
    const QColor lighter = QColor::fromHslF(shown.ink.hslHueF(), shown.ink.hslSaturationF(),
                                            shown.ink.lightnessF() + 0.01f);
    QVERIFY(TextColour::contrast(lighter, behind) < 4.5);
}

// Under a dark theme, arriving before the window shows or after, the field's colour stands on
// the light panel, drawn inside the field and clear of the window's edges; under the light
// theme the field is the theme's own, and nothing of the panel is left.
void TestControls::aDarkThemePutsTheColourOnALightPanelOffTheEdges()
{
    QWidget window;
    window.resize(232, 60);
    QLineEdit field(&window);
    field.setReadOnly(true);
    field.setGeometry(0, 32, 233, 18); // the result field: wider than the window, as laid out
    field.setText(QStringLiteral("￥180の赤字です。"));
    TextColour::set(&field, 16576);
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage dark = window.grab().toImage();
    QCOMPARE(TextColour::of(&field), 16576);
    QCOMPARE(field.palette().color(QPalette::Text), QColor(192, 64, 0));
    QCOMPARE(dark.pixelColor(2, 2), QColor(0x32, 0x32, 0x32)); // the window follows the theme
    const auto [first, last] = panelSpan(dark, 32 + 9);
    QVERIFY2(first >= 4 && last <= 232 - 5 && last - first > 200,
             qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
    for (int x : { 0, 1, 231 })
        QVERIFY(TextColour::contrast(dark.pixelColor(x, 32 + 9), QColor(0x32, 0x32, 0x32)) < 1.5);

    QApplication::setPalette(light);
    QTRY_COMPARE(panelSpan(window.grab().toImage(), 32 + 9).first, -1);
    QCOMPARE(field.palette().color(QPalette::Base), light.color(QPalette::Base));
    QVERIFY(field.hasFrame());

    QApplication::setPalette(darkPalette()); // a dark theme chosen while the program runs
    QTRY_VERIFY(panelSpan(window.grab().toImage(), 32 + 9).first >= 4);
    QApplication::setPalette(light);
}

// 色設定's three rows: the panels of a dark theme are of one width, the widest caption's with
// its padding, as tall as the buttons beside them and level with them, clear of the buttons.
void TestControls::colourLabelsGetPanelsOfOneWidth()
{
    QWidget window;
    window.resize(236, 181);
    QList<QLabel *> labels;
    for (auto [caption, top, width] : { std::tuple { "結果が黒字のとき", 56, 97 },
                                        { "結果が赤字のとき", 88, 97 },
                                        { "結果が差し引き\\0のとき", 120, 129 } }) {
        auto *label = new QLabel(QString::fromUtf8(caption), &window);
        label->setGeometry(16, top, width, 17);
        auto *button = new QPushButton(QStringLiteral("設定"), &window);
        button->setGeometry(160, top, 49, 25);
        TextColour::set(label, 0);
        labels.append(label);
    }
    TextColour::matchPanels({ labels[0], labels[1], labels[2] });
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QApplication::setPalette(light);
    const int widest = labels[2]->sizeHint().width();
    for (const QLabel *label : labels) {
        const auto [first, last] = panelSpan(shot, label->y() + 12);
        QCOMPARE(first, 16 - 6 + 1); // inside the frame
        QCOMPARE(last - first + 1, widest + 12 - 2);
        QVERIFY(last < 160 - 6);
        // Level with the button: light from its top to its bottom, inside the frame and its shade.
        QCOMPARE(shot.pixelColor(40, label->y() + 3), TextColour::kPanel);
        QCOMPARE(shot.pixelColor(40, label->y() + 22), TextColour::kPanel);
        QVERIFY(shot.pixelColor(40, label->y() - 1) != TextColour::kPanel);
        QVERIFY(shot.pixelColor(40, label->y() + 25) != TextColour::kPanel);
    }
}

void TestControls::aCaptionTooWideForItsBoxGetsTheRoomToItsRight_data()
{
    QTest::addColumn<int>("captionWidth");
    QTest::addColumn<int>("siblingLeft");
    QTest::addColumn<int>("expectedWidth");
    // The box is 40 px wide at x=10, in a window 240 px wide.
    QTest::newRow("fits: stays as laid out") << 30 << 200 << 40;
    QTest::newRow("too wide: grows to its width") << 70 << 200 << 70;
    QTest::newRow("too wide: stops at the next control") << 100 << 90 << 80;
    QTest::newRow("too wide: stops at the window's edge") << 300 << 500 << 230;
}

void TestControls::aCaptionTooWideForItsBoxGetsTheRoomToItsRight()
{
    QFETCH(int, captionWidth);
    QFETCH(int, siblingLeft);
    QFETCH(int, expectedWidth);
    // A caption of a known width, whatever fonts are installed.
    struct Caption : QLabel {
        int width = 0;
        QSize sizeHint() const override { return { width, 17 }; }
    };
    QWidget window;
    window.resize(240, 60);
    Caption label;
    label.setParent(&window);
    label.width = captionWidth;
    label.setGeometry(10, 10, 40, 17);
    QWidget sibling(&window);
    sibling.setGeometry(siblingLeft, 5, 20, 25);
    QWidget below(&window); // not on the label's row: no limit
    below.setGeometry(60, 40, 20, 15);
    TwipsLayout::widenToCaption(&label);
    QCOMPARE(label.geometry(), QRect(10, 10, expectedWidth, 17));
}

void TestControls::programIcon()
{
    const QIcon icon = ::programIcon();
    QVERIFY(!icon.isNull());
    // At 32 px the 32 × 32, 16-colour icon, pixel for pixel.
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(":/kestrum.xpm")).convertToFormat(QImage::Format_RGB32));
    // A blue ground with black bars above the middle line and red ones below it.
    QCOMPARE(image.pixelColor(2, 2), QColor(0x20, 0x50, 0xB8));
    QCOMPARE(image.pixelColor(15, 10), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(10, 20), QColor(0xE0, 0x18, 0x18));
}

// A window's 16 px icon (its title bar's) at the scales of the desktop: drawn in the icon's five
// colours only, nothing blended, with its three black bars and two red ones apart.
void TestControls::programIconCrispAtEveryScale_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("pixels");
    QTest::newRow("1x") << 1.0 << 16;
    QTest::newRow("1.25x") << 1.25 << 20;
    QTest::newRow("1.5x") << 1.5 << 24;
    QTest::newRow("1.75x") << 1.75 << 28;
    QTest::newRow("2x") << 2.0 << 32;
    QTest::newRow("3x") << 3.0 << 48;
}

void TestControls::programIconCrispAtEveryScale()
{
    QFETCH(qreal, scale);
    QFETCH(int, pixels);
    const QImage image = ::programIcon().pixmap(QSize(16, 16), scale).toImage();
    QCOMPARE(image.size(), QSize(pixels, pixels));
    const QColor blue(0x20, 0x50, 0xB8), black(0, 0, 0), red(0xE0, 0x18, 0x18),
        line(0xF0, 0xF0, 0xF0);
    const QList<QColor> own { blue, QColor(0x10, 0x2C, 0x70), black, red, line };
    int lineRow = -1;
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x)
            QVERIFY2(own.contains(image.pixelColor(x, y)),
                     qPrintable(QStringLiteral("%1 at %2,%3")
                                    .arg(image.pixelColor(x, y).name())
                                    .arg(x)
                                    .arg(y)));
        if (lineRow < 0 && image.pixelColor(pixels / 2, y) == line)
            lineRow = y;
    }
    QVERIFY(lineRow > 0);
    int belowLine = lineRow + 1; // a line of one pixel may take two at a fractional scale
    while (image.pixelColor(pixels / 2, belowLine) == line)
        ++belowLine;
    // Runs of one colour along a row, counted.
    const auto runs = [&](int y, const QColor &colour) {
        int count = 0;
        for (int x = 0; x < pixels; ++x)
            count += image.pixelColor(x, y) == colour
                && (x == 0 || image.pixelColor(x - 1, y) != colour);
        return count;
    };
    QCOMPARE(runs(lineRow - 1, black), 3); // standing on the line
    QCOMPARE(runs(belowLine, red), 2); // hanging below it
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
