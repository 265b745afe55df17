// SPDX-License-Identifier: MIT
#pragma once

#include "windows/common_dialog.h"

#include <QMainWindow>
#include <QPointer>

class Form4;
class InputMethodGuard;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class RegionalFormat;
class SettingsStore;
class TextField;

// The main window: the two amounts, the Calculate button, the result and every menu. Closing it
// ends the program.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // The guard is the application's: a composition still open counts in the calculation.
    Form1(SettingsStore &settings, const RegionalFormat &format, InputMethodGuard &inputMethods,
          QWidget *parent = nullptr);

    // The calculation, the one handler other windows call: the Calculate button, Enter, the
    // keisan menu item and the number pad's Calculate all end here.
    void Command1_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, QKeySequence shortcut,
                     void (Form1::*handler)());

    void Form_Load();
    void sujinyu_Click();
    void end_Click();
    void ISettei_Click();
    void help_Click();
    void version_Click();

    SettingsStore &m_settings;
    const RegionalFormat &m_format;
    InputMethodGuard &m_inputMethods;
    QPointer<Form4> m_numberPad;

    QLabel *Label1 = nullptr;
    TextField *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    TextField *Text2 = nullptr;
    QPushButton *Command1 = nullptr;
    TextField *Text3 = nullptr;
    CommonDialog CommonDialog1; // the help file
};
