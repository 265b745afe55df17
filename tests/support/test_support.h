// SPDX-License-Identifier: MIT
#pragma once

#include "balance/regional_format.h"
#include "desktop/desktop.h"
#include "desktop/input_method_guard.h"
#include "desktop/shortcut_order.h"
#include "settings/settings_store.h"
#include "windows/main_window.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

// A settings store of its own, removed with it: tests never touch the user's store. A file in a
// folder of its own, or on Windows a registry key of its own.
class TemporaryStore {
public:
    TemporaryStore();
    ~TemporaryStore();
    SettingsStore &store() { return m_store; }

private:
    QTemporaryDir m_folder;
    QString m_registryKey;
    SettingsStore m_store;
};

// A main window over a throwaway store, under the Japanese conventions that the tests state
// their expectations in, on a desktop whose frames are Qt's own, with the beeps counted. Each
// test function gets a fresh one.
class MainWindowFixture {
public:
    MainWindowFixture(); // the program's UI font
    // A new window, shown and active, over the current store (a new one if there is none).
    void open();
    // The window goes; with it the store too, unless it is kept for the next window.
    void close(bool keepStore = false);

    Form1 &form() const { return *m_form; }
    SettingsStore &store() const { return m_store->store(); }
    const Desktop &desktop() const { return m_desktop; }
    // What the windows are given: the current store (open first), this desktop and beep.
    WindowContext context() { return { store(), m_format, m_desktop, beep() }; }
    // A beep that counts into beeps().
    std::function<void()> beep()
    {
        return [this] { ++m_beeps; };
    }
    int beeps() const { return m_beeps; }
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        return m_form->findChild<T *>(QLatin1StringView(name));
    }

private:
    RegionalFormat m_format { QLocale(QLocale::Japanese, QLocale::Japan) };
    // As the program has them, one for the application.
    InputMethodGuard m_inputMethods;
    ShortcutOrder m_shortcutOrder;
    Desktop m_desktop; // Qt's own frames, with the guard above
    int m_beeps = 0;
    std::unique_ptr<TemporaryStore> m_store;
    std::unique_ptr<Form1> m_form;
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

// Runs the check on the modal dialog that the action opens, then closes it; fails the test if
// none opens.
void withModalDialog(const std::function<void()> &action,
                     const std::function<void(QWidget *dialog)> &check);
