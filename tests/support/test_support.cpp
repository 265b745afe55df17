// SPDX-License-Identifier: MIT
#include "test_support.h"

#include "desktop/program_font.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#ifdef Q_OS_WIN
#include "settings/registry_backend.h"

#include <QUuid>

#include <windows.h>
#endif

#ifdef Q_OS_WIN
TemporaryStore::TemporaryStore()
    : m_registryKey(QStringLiteral("Software\\Kestrum-tests\\")
                    + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_store(std::make_unique<RegistryBackend>(m_registryKey))
{
}

TemporaryStore::~TemporaryStore()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(m_registryKey.utf16()));
}
#else
TemporaryStore::TemporaryStore()
    : m_store(m_folder.filePath(QStringLiteral("Kestrum/Kestrum.conf")))
{
}

TemporaryStore::~TemporaryStore() = default;
#endif

MainWindowFixture::MainWindowFixture()
{
    m_desktop.inputMethods = &m_inputMethods;
    QApplication::setFont(ProgramFont::font());
}

void MainWindowFixture::open()
{
    if (!m_store)
        m_store = std::make_unique<TemporaryStore>();
    m_form = std::make_unique<Form1>(context());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void MainWindowFixture::close(bool keepStore)
{
    m_form.reset();
    if (!keepStore)
        m_store.reset();
}

MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
    m_timer.start(5);
}

void MessageBoxAnswerer::answer()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    m_shown.append({ box->windowTitle(), box->text(), int(box->icon()) });
    box->button(QMessageBox::Ok)->click();
}

void withModalDialog(const std::function<void()> &action,
                     const std::function<void(QWidget *dialog)> &check)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || seen)
            return;
        seen = true;
        QPointer<QWidget> open = dialog;
        check(dialog); // a failing check returns here too, and the dialog is closed below
        if (open)
            open->close();
    });
    poll.start(5);
    action();
    QVERIFY2(seen, "no modal dialog opened");
}
