#pragma once

#include "settings/settings_store.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// A settings store in a folder of its own, removed with it: tests never touch the user's store.
class TemporaryStore {
public:
    TemporaryStore();
    SettingsStore &store() { return m_store; }

private:
    QTemporaryDir m_folder;
    SettingsStore m_store;
};

// Answers the modal message boxes a test provokes, recording what each showed.
class MessageBoxAnswerer : public QObject {
    Q_OBJECT

public:
    struct Shown {
        QString title;
        QString text;
        int icon; // QMessageBox::Icon
    };

    MessageBoxAnswerer();
    const QList<Shown> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    void answer();

    QTimer m_timer;
    QList<Shown> m_shown;
};

// Counts the beeps of the windows; restores the real beep when it goes.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int count() const { return m_count; }

private:
    int m_count = 0;
};

// Runs the check on the modal dialog that the action opens, then closes it; fails the test if
// none opens.
void withModalDialog(const std::function<void()> &action,
                     const std::function<void(QWidget *dialog)> &check);
