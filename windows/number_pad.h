// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QPushButton;
class TextField;
struct Desktop;

// What the pad needs of the main window, and no more: the two amount fields it edits (they
// outlive the pad) and the main window's outer geometry in twips, which it stands beside.
struct NumberPadHost {
    TextField *income = nullptr;
    TextField *expense = nullptr;
    std::function<QRect()> outerGeometryTwips;
};

// The number pad: enters digits into the host's income or expense field, chosen in its list,
// and asks for the calculation. It keeps no amounts of its own.
class Form4 : public QWidget {
    Q_OBJECT

public:
    // The parent is the window the pad belongs to as a tool window; the beep is the platform's
    // standard one (tests count it).
    Form4(NumberPadHost host, const Desktop &desktop, std::function<void()> beep, QWidget *parent);

signals:
    // The Calculate button: the main window runs its calculation.
    void calculateRequested();

private:
    void Form_Load();
    void Command1_Click(int index);
    void Command5_Click();
    void Command3_Click();
    void Command7_Click();
    TextField *entryTarget() const;

    NumberPadHost m_host;
    const Desktop &m_desktop;
    std::function<void()> m_beep;
    QComboBox *Combo1 = nullptr;
    std::array<QPushButton *, 10> Command1 {}; // the digit buttons, by index
    QPushButton *Command5 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command7 = nullptr;
};
