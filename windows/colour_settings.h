// SPDX-License-Identifier: MIT
#pragma once

#include "windows/common_dialog.h"
#include "windows/window_context.h"

#include <QDialog>

class QLabel;
class QPushButton;
struct ColorSetting;

// The colour settings window: the surplus, deficit and zero colours, each shown as the text
// colour of its label and chosen through the colour chooser. Modal for the whole program; a
// confirmed choice is stored at once.
class Form3 : public QDialog {
    Q_OBJECT

public:
    explicit Form3(const WindowContext &context, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Choice;
    void Form_Load();
    void chooseColor(const Choice &choice);

    const WindowContext m_context;
    CommonDialog CommonDialog1;

    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;
};
