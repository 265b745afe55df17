// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;
struct Desktop;

// The help viewer: the help document with a list of its topics and a search field, the topic
// finder. The document is a separate HTML file shipped with the program.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // Loads the document that a bare help file name stands for ("kestrum.hlp" -> kestrum.html)
    // into a new viewer, not yet shown. A missing or unreadable document gives a message box
    // naming it instead, and nullptr.
    static HelpViewer *open(const QString &helpFile, const Desktop &desktop, QWidget *parent);

    // Where the document for a help file name is looked for: next to the program (the build
    // tree), then the installed data folder beside it (<prefix>/share/kestrum). Never the
    // current folder: only the name's last component counts.
    static QStringList candidates(const QString &helpFile, const QString &programFolder);

    void showTopicFinder();

private:
    struct Topic {
        QString title;
        QString anchor;
        QString text; // the title and the body, for searching
        int position; // where the heading starts in the document
    };

    HelpViewer(const QString &html, const Desktop &desktop, QWidget *parent);
    void collectTopics();
    void filterTopics(const QString &words);
    void showTopic(int index);
    void followLink(const QUrl &url);

    QLineEdit *m_search = nullptr;
    QListWidget *m_topicList = nullptr;
    QTextBrowser *m_browser = nullptr;
    QList<Topic> m_topics;
};
