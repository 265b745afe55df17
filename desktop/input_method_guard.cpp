// SPDX-License-Identifier: MIT
#include "desktop/input_method_guard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

InputMethodGuard::InputMethodGuard(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

void InputMethodGuard::commitComposition()
{
    if (!m_owner || m_composing.isEmpty())
        return;
    QInputMethodEvent commit;
    commit.setCommitString(m_composing);
    QCoreApplication::sendEvent(m_owner, &commit); // through the filter: it is the commit
    // The input method forgets it; the copy it may send back is dropped.
    QGuiApplication::inputMethod()->reset();
}

bool InputMethodGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::InputMethod: return inputMethodEvent(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Before the press moves the cursor or the focus, and before a release selects.
        commitComposition();
        break;
    case QEvent::FocusOut:
        if (watched == m_owner)
            commitComposition();
        break;
    default: break;
    }
    return false;
}

bool InputMethodGuard::inputMethodEvent(QObject *receiver, QEvent *event)
{
    auto *input = static_cast<QInputMethodEvent *>(event);
    const QString commit = input->commitString();
    const QString preedit = input->preeditString();
    if (!commit.isEmpty() && preedit.isEmpty() && m_composing.isEmpty() && commit == m_committed) {
        m_committed.clear(); // the second copy of a composition already committed
        event->accept();
        return true;
    }
    if (!commit.isEmpty() && receiver == m_owner && !m_composing.isEmpty())
        m_committed = commit;
    else if (!preedit.isEmpty())
        m_committed.clear(); // composing anew: no copy of the old text is on its way
    if (!preedit.isEmpty()) {
        m_owner = receiver;
        m_composing = preedit;
    } else if (receiver == m_owner) {
        m_composing.clear();
    }
    return false;
}
