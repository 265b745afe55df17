// SPDX-License-Identifier: MIT
#include "windows/help_viewer.h"

#include "desktop/desktop.h"
#include "windows/message_box.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QStringList HelpViewer::candidates(const QString &helpFile, const QString &programFolder)
{
    const QString document = QFileInfo(helpFile).completeBaseName() + u".html"_s;
    const QDir folder(programFolder);
    return { QDir::cleanPath(folder.filePath(document)),
             QDir::cleanPath(
                 folder.filePath(QStringLiteral(KESTRUM_DATA_FROM_PROGRAM "/") + document)) };
}

HelpViewer *HelpViewer::open(const QString &helpFile, const Desktop &desktop, QWidget *parent)
{
    const QStringList paths = candidates(helpFile, QCoreApplication::applicationDirPath());
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly))
            break;
        return new HelpViewer(QString::fromUtf8(file.readAll()), desktop, parent);
    }
    messageBox(parent,
               u"ヘルプ ファイル「%1」を開けません。\n探した場所:\n%2"_s.arg(
                   QFileInfo(helpFile).fileName(), paths.join(u'\n')),
               u"ヘルプ"_s, MessageStyle::Exclamation);
    return nullptr;
}

HelpViewer::HelpViewer(const QString &html, const Desktop &desktop, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(u"HelpViewer"_s);
    setWindowTitle(u"ケストラム ヘルプ"_s);
    resize(720, 480);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"search"_s);
    m_search->setAccessibleName(u"検索"_s);
    m_search->setPlaceholderText(u"検索する語句"_s);
    m_search->setClearButtonEnabled(true);
    m_topicList = new QListWidget(this);
    m_topicList->setObjectName(u"topics"_s);
    m_topicList->setAccessibleName(u"トピック"_s);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(u"document"_s);
    m_browser->setAccessibleName(u"ヘルプの本文"_s);
    // Links are ours to follow: inside the document, or out to the user's browser.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setHtml(html);

    auto *finder = new QWidget(this);
    auto *finderLayout = new QVBoxLayout(finder);
    finderLayout->setContentsMargins(0, 0, 0, 0);
    finderLayout->addWidget(m_search);
    finderLayout->addWidget(m_topicList);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(finder);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 200, 520 });
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    collectTopics();
    desktop.decorate(this); // the same title bar as the program's other windows
    desktop.prepareModelessWindow(this);
    desktop.frames.centreOnScreen(this);
    connect(m_search, &QLineEdit::textChanged, this, &HelpViewer::filterTopics);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        for (int row = 0; row < m_topicList->count(); ++row) {
            if (!m_topicList->item(row)->isHidden()) {
                m_topicList->setCurrentRow(row);
                m_browser->find(m_search->text());
                return;
            }
        }
    });
    connect(m_topicList, &QListWidget::currentRowChanged, this, &HelpViewer::showTopic);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
}

// Each second-level heading starts a topic, which runs to the next one.
void HelpViewer::collectTopics()
{
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 2) {
            QString anchor;
            for (auto fragment = block.begin(); !fragment.atEnd() && anchor.isEmpty(); ++fragment) {
                const QStringList names = fragment.fragment().charFormat().anchorNames();
                if (!names.isEmpty())
                    anchor = names.front();
            }
            m_topics.append({ block.text(), anchor, block.text(), block.position() });
            m_topicList->addItem(block.text());
        } else if (!m_topics.isEmpty()) {
            m_topics.back().text += u'\n' + block.text();
        }
    }
}

void HelpViewer::showTopicFinder()
{
    raise();
    activateWindow();
    m_search->setFocus();
    m_search->selectAll();
}

void HelpViewer::filterTopics(const QString &words)
{
    const QString query = words.trimmed();
    for (int row = 0; row < m_topics.size(); ++row) {
        const bool match
            = query.isEmpty() || m_topics[row].text.contains(query, Qt::CaseInsensitive);
        m_topicList->item(row)->setHidden(!match);
    }
}

void HelpViewer::showTopic(int index)
{
    if (index < 0 || index >= m_topics.size())
        return;
    QTextCursor cursor(m_browser->document());
    cursor.setPosition(m_topics[index].position);
    m_browser->setTextCursor(cursor);
    if (!m_topics[index].anchor.isEmpty())
        m_browser->scrollToAnchor(m_topics[index].anchor);
}

void HelpViewer::followLink(const QUrl &url)
{
    if (url.scheme().isEmpty() && url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    // Nothing but web pages leaves the document; no other scheme is followed.
    if (url.scheme() == u"https" || url.scheme() == u"http")
        QDesktopServices::openUrl(url);
}
