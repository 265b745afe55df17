// SPDX-License-Identifier: MIT
// The least a program like this one can do at start: one Qt Widgets window with a menu bar, two
// fields and a button, Japanese captions in the same font.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamilies({ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic") });
    font.setPointSize(9);
    QApplication::setFont(font);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ケストラム"));
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("操作(&S)"));
    menu->addAction(QStringLiteral("計算(&K)"));
    window.menuBar()->addMenu(QStringLiteral("設定(&T)"));
    window.menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    (new QLabel(QStringLiteral("収入"), client))->setGeometry(0, 8, 25, 17);
    (new QLineEdit(client))->setGeometry(32, 8, 161, 18);
    (new QLineEdit(client))->setGeometry(32, 32, 161, 18);
    (new QPushButton(QStringLiteral("計算(&K)"), client))->setGeometry(64, 56, 97, 33);
    window.setFixedSize(232, 138);
    window.show();
    return app.exec();
}
