// SPDX-License-Identifier: MIT
#include "balance/regional_format.h"
#include "test_support.h"
#include "windows/help_viewer.h"
#include "windows/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

// Records the links the viewer hands to the desktop instead of opening them.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // Kept in the order of arrival and compared as a whole list, so a link too many fails the test
    // as surely as one missing.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // named open that takes a QUrl; a mismatch would show only at run time.
    void open(const QUrl &url) { opened << url; }
};

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void documentIsLookedForBesideTheProgram_data();
    void documentIsLookedForBesideTheProgram();
    void opensAtTheTopicFinder_data();
    void opensAtTheTopicFinder();
    void everyTopicOpens();
    void searchFindsTopicsByJapaneseWords_data();
    void searchFindsTopicsByJapaneseWords();
    void onlyWebLinksLeaveTheDocument();
    void missingDocumentIsNamedInAMessage();
    void decoratedAndReadiedAsTheOtherWindows();

private:
    // Looked up afresh among the form's children at each call, so it gives null until a viewer has
    // been opened.
    HelpViewer *viewer() const { return form()->findChild<HelpViewer *>(); }
    template<typename T>
    T *part(const char *name) const
    {
        // Needs an open viewer: with none, viewer() is null here. The name is the part's object
        // name.
        return viewer()->findChild<T *>(QLatin1StringView(name));
    }
    void openWithF1();

    Form1 *form() const { return &m_main.form(); }

    MainWindowFixture m_main;
};

void TestHelpViewer::init()
{
    // Qt Test runs this before each data row as well as each plain test, so no viewer is carried
    // from one row to the next.
    m_main.open();
}

void TestHelpViewer::cleanup()
{
    m_main.close();
}

void TestHelpViewer::openWithF1()
{
    // The key goes to an amount field, not to the form, so this also shows that a focused field
    // leaves F1 to the menu.
    QTest::keyClick(form()->findChild<QWidget *>(u"Text1"_s), Qt::Key_F1);
    QVERIFY(viewer());
    QVERIFY(QTest::qWaitForWindowExposed(viewer()));
}

void TestHelpViewer::documentIsLookedForBesideTheProgram_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::newRow("bare name") << u"kestrum.hlp"_s;
    QTest::newRow("a path counts for nothing") << u"../../etc/kestrum.hlp"_s;
    QTest::newRow("nor an absolute one") << u"/tmp/kestrum.hlp"_s;
}

void TestHelpViewer::documentIsLookedForBesideTheProgram()
{
    QFETCH(QString, helpFile);
    // From ../../etc/kestrum.hlp only the base name is kept and .hlp becomes .html. The order
    // counts too: the program's directory is tried first, then share/kestrum beside bin.
    QCOMPARE(HelpViewer::candidates(helpFile, u"/opt/kestrum/bin"_s),
             QStringList({ u"/opt/kestrum/bin/kestrum.html"_s,
                           u"/opt/kestrum/share/kestrum/kestrum.html"_s }));
}

void TestHelpViewer::opensAtTheTopicFinder_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("F1") << false;
    QTest::newRow("menu item") << true;
}

void TestHelpViewer::opensAtTheTopicFinder()
{
    QFETCH(bool, byMenu);
    if (byMenu) {
        form()->findChild<QAction *>(u"help"_s)->trigger();
        QVERIFY(viewer());
    } else {
        openWithF1();
    }
    QCOMPARE(viewer()->windowTitle(), u"ケストラム ヘルプ"_s);
    // The focus arrives with the window's activation, which comes through the event loop, so it is
    // waited for.
    QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>("search"));
    // Tied to the help document: a topic added there or taken away changes this number.
    QCOMPARE(part<QListWidget>("topics")->count(), 11);
    QCOMPARE(part<QListWidget>("topics")->item(0)->text(), u"使いかた"_s);

    // Asking again brings the same viewer forward, at the finder again.
    HelpViewer *first = viewer();
    // Takes the focus off the search field; left there, the last check would pass even if the
    // second request did nothing.
    part<QListWidget>("topics")->setFocus();
    form()->activateWindow();
    form()->findChild<QAction *>(u"help"_s)->trigger();
    QCOMPARE(form()->findChildren<HelpViewer *>().size(), 1);
    QCOMPARE(viewer(), first);
    QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>("search"));
}

void TestHelpViewer::everyTopicOpens()
{
    openWithF1();
    auto *topics = part<QListWidget>("topics");
    auto *document = part<QTextBrowser>("document");
    // Counting down reaches row 0 by a change from row 1. Had the viewer opened with row 0
    // current, setting it first would change nothing and so test nothing.
    for (int row = topics->count() - 1; row >= 0; --row) {
        topics->setCurrentRow(row);
        const QString title = topics->item(row)->text();
        QCOMPARE(document->textCursor().block().text(), title);
        // Tells the topic's heading from a paragraph that happens to have the same words.
        QCOMPARE(document->textCursor().block().blockFormat().headingLevel(), 2);
        // cursorRect() is in viewport coordinates, so a cursor that was moved without scrolling
        // the document falls outside the rectangle.
        QVERIFY2(document->viewport()->rect().contains(document->cursorRect().center()),
                 qPrintable(title + u" is not in view"_s));
    }
}

void TestHelpViewer::searchFindsTopicsByJapaneseWords_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("topics");
    // The words are not in the topic's title, so only a search through the topic's text finds it.
    QTest::newRow("beep") << u"ビープ音"_s << QStringList { u"数字入力盤"_s };
    QTest::newRow("precision") << u"15桁"_s << QStringList { u"精度の警告"_s };
    // Where each platform keeps the settings, and what it takes to type Japanese there.
#ifdef Q_OS_WIN
    QTest::newRow("registry") << u"HKEY_CURRENT_USER"_s << QStringList { u"ウィンドウの位置"_s };
    QTest::newRow("input method") << u"Microsoft IME"_s << QStringList { u"金額の入力"_s };
#else
    QTest::newRow("settings file") << u"Kestrum.conf"_s << QStringList { u"ウィンドウの位置"_s };
    QTest::newRow("input method") << u"fcitx5-frontend-qt6"_s << QStringList { u"金額の入力"_s };
#endif
    // With no match each row is hidden, and Return is still pressed below to cover that case.
    QTest::newRow("nothing") << u"存在しない語句"_s << QStringList {};
}

void TestHelpViewer::searchFindsTopicsByJapaneseWords()
{
    QFETCH(QString, words);
    QFETCH(QStringList, topics);
    openWithF1();
    auto *search = part<QLineEdit>("search");
    search->setText(words);
    auto *list = part<QListWidget>("topics");
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
        // The search hides rows and keeps them in the list, so count() alone would not tell what
        // is shown.
        if (!list->item(row)->isHidden())
            shown << list->item(row)->text();
    }
    QCOMPARE(shown, topics);

    QTest::keyClick(search, Qt::Key_Return);
    if (!topics.isEmpty()) {
        // Return opens the first topic found and selects the words in its text, not just its
        // heading.
        QCOMPARE(list->currentItem()->text(), topics.front());
        QCOMPARE(part<QTextBrowser>("document")->textCursor().selectedText(), words);
    }
    search->clear();
    for (int row = 0; row < list->count(); ++row)
        QVERIFY(!list->item(row)->isHidden());
}

void TestHelpViewer::onlyWebLinksLeaveTheDocument()
{
    openWithF1();
    LinkCatcher catcher;
    // Refused schemes get a handler as well, so that a link wrongly let through is recorded here
    // and does not start a program on the desktop.
    for (const char *scheme : { "https", "http", "file", "mailto", "ftp" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    auto *document = part<QTextBrowser>("document");
    for (const QString &link : { u"https://example.org/"_s, u"file:///etc/passwd"_s,
                                 u"mailto:someone@example.org"_s, u"ftp://example.org/x"_s })
        emit document->anchorClicked(QUrl(link));
    // A fragment alone has no scheme: it is a place within the document and must not reach the
    // desktop.
    emit document->anchorClicked(QUrl(u"#version"_s));
    QCOMPARE(catcher.opened, QList<QUrl>({ QUrl(u"https://example.org/"_s) }));
    // Handlers are registered for the whole process, while the catcher lives only as long as this
    // function.
    for (const char *scheme : { "https", "http", "file", "mailto", "ftp" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestHelpViewer::missingDocumentIsNamedInAMessage()
{
    // In place before open() is called, so that the message is answered and does not wait for a
    // user.
    MessageBoxAnswerer answerer;
    QCOMPARE(HelpViewer::open(u"nothere.hlp"_s, m_main.desktop(), form()), nullptr);
    QCOMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown()[0].title, u"ヘルプ"_s);
    // The message names both the file asked for and the one looked for in its place: nothere.hlp,
    // then nothere.html.
    QVERIFY(answerer.shown()[0].text.contains(u"nothere.hlp"));
    QVERIFY(answerer.shown()[0].text.contains(u"nothere.html"));
    QCOMPARE(answerer.shown()[0].icon, int(QMessageBox::Warning));
}

// Where the program draws its own title bars, the help has the same one as its other windows,
// with minimise and close; and it is readied as the desktop readies a window that stays open
// beside the main window (weston: no child of it, or a click on the main window goes to it).
void TestHelpViewer::decoratedAndReadiedAsTheOtherWindows()
{
    Desktop desktop;
    desktop.drawsOwnCaptions = true;
    QList<QWidget *> readied;
    desktop.prepareModeless = [&readied](QWidget *window) { readied << window; };
    // Declared after readied, to which prepareModeless holds a reference, so the viewer is
    // destroyed first.
    const std::unique_ptr<HelpViewer> help(HelpViewer::open(u"kestrum.hlp"_s, desktop, form()));
    QVERIFY(help);
    QVERIFY(help->findChild<QWidget *>(u"caption"_s, Qt::FindDirectChildrenOnly));
    QVERIFY(help->windowFlags() & Qt::FramelessWindowHint); // no title bar of Qt's
    QStringList buttons;
    // Only buttons two levels below the caption are counted; others in the viewer's contents would
    // upset the list.
    for (const QAbstractButton *button : help->findChildren<QAbstractButton *>())
        if (button->parentWidget()->parentWidget()->objectName() == u"caption"_s)
            buttons << button->accessibleName();
    QCOMPARE(buttons, QStringList({ u"最小化"_s, u"閉じる"_s }));
    // Readied once, and with the viewer itself rather than one of its parts.
    QCOMPARE(readied, QList<QWidget *>({ help.get() }));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_help_viewer.moc"
