// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <array>

class Form1;
class QComboBox;
class QPushButton;
class TextField;

// The number pad: enters digits into the main window's income or expense field, chosen in its
// list, and starts the main window's calculation. It keeps no amounts of its own.
class Form4 : public QWidget {
    Q_OBJECT

public:
    explicit Form4(Form1 *form1);

private:
    void Form_Load();
    void Command1_Click(int index);
    void Command5_Click();
    void Command3_Click();
    void Command7_Click();
    TextField *entryTarget() const;

    Form1 *m_form1;
    QComboBox *Combo1 = nullptr;
    std::array<QPushButton *, 10> Command1 {}; // the digit buttons, by index
    QPushButton *Command5 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command7 = nullptr;
};
