// SPDX-License-Identifier: MIT
// Shows a window with a Japanese caption on the real Windows platform plugin (under Wine in
// Xvfb) and writes what it got into the file named by its argument: platform, style, font.
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QLabel label(QStringLiteral("￥180の黒字です。"));
    label.setFont(QFont(QStringLiteral("IPAGothic"), 12));
    label.show();
    const bool exposed = QTest::qWaitForWindowExposed(&label);

    QFile report(QString::fromLocal8Bit(argv[1]));
    if (!report.open(QIODevice::WriteOnly)) // no Text mode: it would write CRLF on Windows
        return 3;
    QTextStream out(&report);
    out << "platform " << QGuiApplication::platformName() << '\n'
        << "style " << app.style()->name() << '\n'
        << "exposed " << (exposed ? "yes" : "no") << '\n'
        << "font " << QFontInfo(label.font()).family() << '\n';
    return 0;
}
