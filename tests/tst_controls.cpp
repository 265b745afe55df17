// SPDX-License-Identifier: MIT
#include "resources/program_icon.h"
#include "windows/text_colour.h"
#include "windows/twips_layout.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// What the windows share: controls laid out in twips, the user's colours on them, the icon.
class TestControls : public QObject {
    Q_OBJECT

private slots:
    void colorValues_data();
    void colorValues();
    void controlsInTwipsAtNinetySixDpi();
    void textColorOfLabelsAndFields();
    void userColourKeepsItsLightGround();
    void aCaptionTooWideForItsBoxGetsTheRoomToItsRight_data();
    void aCaptionTooWideForItsBoxGetsTheRoomToItsRight();
    void programIcon();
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

// A dark theme arriving (at start or later) darkens the window, not the ground of a user's colour.
void TestControls::userColourKeepsItsLightGround()
{
    QWidget window;
    window.resize(240, 60);
    QLabel label(QStringLiteral("結果が赤字のとき"), &window);
    label.setGeometry(16, 8, 97, 17);
    QLineEdit field(&window);
    field.setGeometry(0, 32, 233, 18);
    TextColour::set(&label, 16576);
    TextColour::set(&field, 16576);

    const QPalette light = QApplication::palette();
    QPalette dark;
    for (auto [role, color] : { std::pair { QPalette::Window, QColor(0x32, 0x32, 0x32) },
                                { QPalette::Base, QColor(0x24, 0x24, 0x24) },
                                { QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE) },
                                { QPalette::Text, QColor(0xEE, 0xEE, 0xEE) } })
        dark.setColor(role, color);
    QApplication::setPalette(dark);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QApplication::setPalette(light);

    QCOMPARE(shot.pixelColor(2, 2), QColor(0x32, 0x32, 0x32)); // the window follows the theme
    QCOMPARE(shot.pixelColor(16 + 96, 8 + 1), QColor(255, 255, 255)); // the label's own ground
    QCOMPARE(shot.pixelColor(200, 32 + 9), QColor(255, 255, 255)); // the field's own ground
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(192, 64, 0));
    QCOMPARE(field.palette().color(QPalette::Text), QColor(192, 64, 0));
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
    const QImage image = icon.pixmap(32, 32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    // A blue ground with black bars above the middle line and red ones below it.
    QCOMPARE(image.pixelColor(2, 2), QColor(0x20, 0x50, 0xB8));
    QCOMPARE(image.pixelColor(15, 10), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(10, 20), QColor(0xE0, 0x18, 0x18));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
