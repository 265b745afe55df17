// SPDX-License-Identifier: MIT
#include "desktop/frame_geometry.h"
#include "desktop/program_font.h"
#include "desktop/twips.h"
#include "desktop/window_caption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMoveEvent>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A window manager that frames a window a while after it is mapped, as X11's do: Qt learns of
// the frame with the move that comes with it.
class LateFrames {
public:
    explicit LateFrames(QMargins frame)
        : m_frame(frame)
    {
    }
    std::function<QMargins(const QWidget *)> margins() const
    {
        return [this](const QWidget *) { return m_told; };
    }
    void frame(QWidget *window) { tell(window, m_frame); }
    // As Qt can learn of it: after the move that came with it, with nothing sent.
    void frameSilently() { m_told = m_frame; }
    // What some window managers tell first: a frame the window will not have.
    void estimate(QWidget *window, QMargins frame) { tell(window, frame); }

private:
    void tell(QWidget *window, QMargins frame)
    {
        m_told = frame;
        QMoveEvent moved(window->pos(), window->pos());
        QCoreApplication::sendEvent(window, &moved);
    }

    QMargins m_frame;
    QMargins m_told;
};

std::function<QMargins(const QWidget *)> always(QMargins frame)
{
    return [frame](const QWidget *) { return frame; };
}

// A window of the main window's outer size without its frame, 232 × 120 px.
void makeFixedWindow(QWidget &window)
{
    window.setFixedSize(232, 120);
}

} // namespace

Q_DECLARE_METATYPE(FrameRules)

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void twipsAtNinetySixDpi();
    void windowsKeepTheUiFontWhenAThemeReplacesTheApplicationFont();

    void centredOnceFramed_data();
    void centredOnceFramed();
    void outerGeometryAsTheDesktopShowsIt_data();
    void outerGeometryAsTheDesktopShowsIt();
    void aWindowNotYetFramedCountsTheFrameOfItsOwner();

    void ownCaptionHasOnlyTheWindowsButtons_data();
    void ownCaptionHasOnlyTheWindowsButtons();
    void ownCaptionKeepsTheContentsWhole();
    void ownCaptionShowsWhichWindowIsActive();
    void ownCaptionResizesOnlyWhatMayBeResized();
};

void TestDesktop::initTestCase()
{
    // The rows below count on the offscreen platform's 800 × 800 screen at 96 DPI.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
}

void TestDesktop::twipsAtNinetySixDpi()
{
    QWidget widget;
    QCOMPARE(Twips::perPixel(&widget), 15.0);
    QCOMPARE(Twips::toPixels(375, &widget), 25);
    QCOMPARE(Twips::fromPixels(232, &widget), 3480);
    QCOMPARE(Twips::screenSize(), QSize(12000, 12000));
}

// qt6ct sets the application font after the program has set its own.
void TestDesktop::windowsKeepTheUiFontWhenAThemeReplacesTheApplicationFont()
{
    const QFont before = QApplication::font();
    ProgramFont::keep(qApp);
    QWidget window;
    QLabel label(u"収入"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setFont(QFont(u"DejaVu Sans"_s, 12, QFont::Bold));
    QCoreApplication::processEvents();
    const QFont shown = label.font();
    QCOMPARE(QLabel().font().pointSize(), 12); // the replacement took effect
    QApplication::setFont(before);
    QCOMPARE(shown.families(), ProgramFont::families());
    QVERIFY(!shown.families().contains(u"DejaVu Sans"_s));
    QCOMPARE(shown.pointSize(), 9);
    QCOMPARE(shown.weight(), QFont::Normal);
}

// A window centred before it is shown stands centred, frame counted, once the window manager
// has framed it: the placing runs again when the frame turns out to change the outer size.
void TestDesktop::centredOnceFramed_data()
{
    QTest::addColumn<QMargins>("frame"); // the window manager's, once it has framed the window
    QTest::addColumn<int>("invisibleMargin");
    QTest::addColumn<QPoint>("position"); // where the window is moved to: its frame's top-left
    QTest::addColumn<QMargins>("estimate"); // told before the frame; none where null
    QTest::addColumn<bool>("silently"); // the frame learnt after its move, with nothing sent

    QTest::newRow("no window manager: no frame")
        << QMargins() << 0 << QPoint(284, 340) << QMargins() << false;
    // A title bar of 22 px and 1 px borders: the outer size 234 × 143 px.
    QTest::newRow("openbox: a frame known once mapped")
        << QMargins(1, 22, 1, 1) << 0 << QPoint(283, 329) << QMargins() << false;
    // weston draws a 32 px shadow around its frame (6 px borders, a 27 px title bar): the
    // visible outer size is 244 × 159 px, and the shadow's corner is what moves.
    QTest::newRow("weston under XWayland: the shadow is no part of it")
        << QMargins(38, 65, 38, 38) << 32 << QPoint(278 - 32, 321 - 32) << QMargins() << false;
    // mutter first answers with its invisible borders counted, then frames the window with a
    // 39 px title bar alone: the outer size 232 × 159 px.
    QTest::newRow("mutter: an estimate, then the frame")
        << QMargins(0, 39, 0, 0) << 0 << QPoint(284, 321) << QMargins(14, 51, 14, 14) << false;
    QTest::newRow("mutter: an estimate, then the frame learnt after its move")
        << QMargins(0, 39, 0, 0) << 0 << QPoint(284, 321) << QMargins(14, 51, 14, 14) << true;
}

void TestDesktop::centredOnceFramed()
{
    QFETCH(QMargins, frame);
    QFETCH(int, invisibleMargin);
    QFETCH(QPoint, position);
    QFETCH(QMargins, estimate);
    QFETCH(bool, silently);
    LateFrames windowManager(frame);
    FrameRules rules;
    rules.invisibleMargin = invisibleMargin;
    rules.frameMargins = windowManager.margins();
    const FrameGeometry geometry(rules);
    QWidget window;
    makeFixedWindow(window);
    geometry.centreOnScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!estimate.isNull())
        windowManager.estimate(&window, estimate);
    if (silently) {
        windowManager.frameSilently();
        window.update();
    } else {
        windowManager.frame(&window);
    }
    QTRY_COMPARE(window.pos(), position);
}

// Where the window's outer corner is, in twips, as a user sees it.
void TestDesktop::outerGeometryAsTheDesktopShowsIt_data()
{
    QTest::addColumn<FrameRules>("rules");
    QTest::addColumn<QPoint>("moved"); // where the window is moved to, frame top-left, px
    QTest::addColumn<QPoint>("reported"); // where Qt then says the window is; (-1,-1): the same
    QTest::addColumn<QRect>("outer"); // twips

    FrameRules openbox;
    openbox.frameMargins = always({ 1, 22, 1, 1 });
    QTest::newRow("openbox: frame included")
        << openbox << QPoint(100, 50) << QPoint(-1, -1) << QRect(1500, 750, 3510, 2145);

    FrameRules weston = openbox;
    weston.invisibleMargin = 32;
    weston.frameMargins = always({ 38, 65, 38, 38 });
    QTest::newRow("weston: the shadow left out")
        << weston << QPoint(100, 50) << QPoint(-1, -1) << QRect(1500, 750, 3660, 2385);

    // The client area really at 300,200: the frame's corner at 299,178.
    FrameRules silentlyMoved = openbox;
    silentlyMoved.clientPosition = [](const QWidget *) { return QPoint(300, 200); };
    QTest::newRow("moved by the window manager without telling Qt")
        << silentlyMoved << QPoint(100, 50) << QPoint(-1, -1) << QRect(4485, 2670, 3510, 2145);

    // Wayland tells nothing: Qt says 0,0 for every window. The place asked for is what is known.
    FrameRules wayland;
    wayland.positionsKnown = false;
    wayland.frameMargins = always({ 0, 24, 0, 0 });
    QTest::newRow("Wayland: the place asked for")
        << wayland << QPoint(100, 50) << QPoint(0, 0) << QRect(1500, 750, 3480, 2160);
}

void TestDesktop::outerGeometryAsTheDesktopShowsIt()
{
    QFETCH(FrameRules, rules);
    QFETCH(QPoint, moved);
    QFETCH(QPoint, reported);
    QFETCH(QRect, outer);
    const FrameGeometry geometry(rules);
    QWidget window;
    makeFixedWindow(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    geometry.setOuterTop(&window, Twips::fromPixels(moved.y(), &window));
    geometry.setOuterLeft(&window, Twips::fromPixels(moved.x(), &window));
    QTRY_COMPARE(window.pos(), moved - QPoint(rules.invisibleMargin, rules.invisibleMargin));
    if (reported != QPoint(-1, -1)) {
        window.move(reported);
        QTRY_COMPARE(window.pos(), reported);
    }
    QCOMPARE(geometry.outerGeometryTwips(&window), outer);
}

// The number pad is placed before weston or openbox has framed it; its outer width then counts
// the main window's frame, which the same window manager put around it.
void TestDesktop::aWindowNotYetFramedCountsTheFrameOfItsOwner()
{
    FrameRules rules;
    rules.invisibleMargin = 32;
    rules.frameMargins = [](const QWidget *window) {
        return window->isVisible() ? QMargins(38, 65, 38, 38) : QMargins();
    };
    const FrameGeometry geometry(rules);
    QWidget owner;
    makeFixedWindow(owner);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget tool(&owner, Qt::Tool);
    tool.setFixedSize(163, 147);
    QCOMPARE(geometry.outerGeometryTwips(&tool).size(), QSize((163 + 12) * 15, (147 + 39) * 15));
}

// Where the compositor draws no title bars, the program's own has a close button and a minimise
// button only where the window has a minimise box: a maximise button would end the program on
// a fixed-size window.
void TestDesktop::ownCaptionHasOnlyTheWindowsButtons_data()
{
    QTest::addColumn<int>("flags"); // Qt::WindowFlags
    QTest::addColumn<QStringList>("buttons");
    const Qt::WindowFlags titled
        = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    QTest::newRow("the main window: minimise and close")
        << int(Qt::Window | titled | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
        << QStringList { u"最小化"_s, u"閉じる"_s };
    QTest::newRow("a tool window: close") << int(Qt::Tool | titled) << QStringList { u"閉じる"_s };
    QTest::newRow("a window that asks for every button: no maximise")
        << int(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
        << QStringList { u"最小化"_s, u"閉じる"_s };
}

void TestDesktop::ownCaptionHasOnlyTheWindowsButtons()
{
    QFETCH(int, flags);
    QFETCH(QStringList, buttons);
    QWidget window(nullptr, Qt::WindowFlags(flags));
    window.setWindowTitle(u"数字入力盤"_s);
    makeFixedWindow(window);
    WindowCaption::decorate(&window);
    QStringList names;
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        names << button->accessibleName();
    QCOMPARE(names, buttons);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint); // no title bar of Qt's
}

// The caption goes above the contents and a border around them: a fixed-size window grows by
// both, its controls move in by as much, and a laid-out window (Qt's message boxes) lays out
// inside them.
void TestDesktop::ownCaptionKeepsTheContentsWhole()
{
    QWidget window(nullptr, Qt::Tool);
    makeFixedWindow(window);
    QLabel label(u"収入"_s, &window);
    label.setGeometry(0, 8, 25, 17);
    WindowCaption::decorate(&window);
    const QWidget *caption = window.findChild<QWidget *>(u"caption"_s);
    QVERIFY(caption);
    const int height = caption->height();
    const int border = WindowCaption::kBorder;
    QVERIFY(height >= 24);
    QCOMPARE(window.size(), QSize(232 + 2 * border, 120 + height + border));
    QCOMPARE(label.geometry(), QRect(border, 8 + height, 25, 17));
    QCOMPARE(caption->geometry(), QRect(0, 0, 232 + 2 * border, height));

    QMessageBox box(QMessageBox::Warning, u"エラー"_s, u"15桁までしか正確に計算できません。"_s,
                    QMessageBox::Ok);
    const QMargins before = box.contentsMargins();
    WindowCaption::decorate(&box);
    QCOMPARE(
        box.contentsMargins(),
        before
            + QMargins(border, box.findChild<QWidget *>(u"caption"_s)->height(), border, border));
}

// The active window's bar stands out from its contents and its title is in full strength; an
// inactive one's bar nearly sinks into them and its title is dimmed; its border is lighter. The
// bar is drawn as the look says, and the title in a bold weight (the theme names none here).
void TestDesktop::ownCaptionShowsWhichWindowIsActive()
{
    QWidget first, second;
    for (QWidget *window : { &first, &second }) {
        makeFixedWindow(*window);
        window->setWindowTitle(u"ケストラム"_s);
        WindowCaption::decorate(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    second.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    const WindowCaption::Look active = WindowCaption::lookOf(&second);
    const WindowCaption::Look inactive = WindowCaption::lookOf(&first);
    const QColor ground = first.palette().color(QPalette::Window);
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
            + std::abs(a.blue() - b.blue());
    };
    QVERIFY(distance(active.bar, ground) > 3 * distance(inactive.bar, ground));
    QVERIFY(distance(active.bar, ground) >= 3 * 30);
    QCOMPARE(active.title, first.palette().color(QPalette::WindowText));
    QVERIFY(distance(inactive.title, inactive.bar) < distance(active.title, active.bar) * 2 / 3);
    QVERIFY(distance(active.border, ground) > distance(inactive.border, ground));
    QVERIFY(WindowCaption::titleFont(&first).weight() >= QFont::Bold);

    QTRY_COMPARE(second.grab().toImage().pixelColor(30, 4), active.bar);
    QTRY_COMPARE(first.grab().toImage().pixelColor(30, 4), inactive.bar);
    QCOMPARE(first.grab().toImage().pixelColor(0, 60), inactive.border); // the border, beside
    first.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first));
    QTRY_COMPARE(first.grab().toImage().pixelColor(30, 4), active.bar);
}

// A window that may be resized (the help, the colour chooser) has grips along its border that
// hand a resize to the compositor, with the pointer showing which; a fixed-size one has none.
void TestDesktop::ownCaptionResizesOnlyWhatMayBeResized()
{
    QWidget fixed;
    makeFixedWindow(fixed);
    WindowCaption::decorate(&fixed);
    QVERIFY(fixed.findChildren<QWidget *>(u"grip"_s).isEmpty());

    QWidget resizable;
    resizable.resize(720, 480);
    WindowCaption::decorate(&resizable);
    resizable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&resizable));
    const QList<QWidget *> grips = resizable.findChildren<QWidget *>(u"grip"_s);
    QCOMPARE(grips.size(), 8);
    const auto gripAt = [&](QPoint point) {
        QWidget *child = resizable.childAt(point);
        return child && child->objectName() == u"grip"_s ? child : nullptr;
    };
    const int w = resizable.width(), h = resizable.height();
    for (auto [point, cursor] : { std::pair { QPoint(0, h / 2), Qt::SizeHorCursor },
                                  { QPoint(w - 1, h / 2), Qt::SizeHorCursor },
                                  { QPoint(w / 2, h - 1), Qt::SizeVerCursor },
                                  { QPoint(w / 2, 0), Qt::SizeVerCursor },
                                  { QPoint(w - 1, h - 1), Qt::SizeFDiagCursor },
                                  { QPoint(0, h - 1), Qt::SizeBDiagCursor } }) {
        QWidget *grip = gripAt(point);
        QVERIFY2(grip, qPrintable(u"no grip at %1,%2"_s.arg(point.x()).arg(point.y())));
        QCOMPARE(grip->cursor().shape(), cursor);
    }
    QVERIFY(!gripAt({ w / 2, h / 2 }));
    QVERIFY(!gripAt({ w / 2, 10 })); // the bar moves the window
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
