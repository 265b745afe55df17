// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// How a desktop frames top-level windows, as far as their geometry needs to know.
struct FrameRules {
    // Wayland tells a client nothing of where its windows are (Qt reports every one at 0,0): the
    // place the program last asked for is all it knows, and what it keeps.
    bool positionsKnown = true;
    // Each side of a frame that is drawn but seen by no one (weston's shadow), in the screen's own
    // pixels.
    int invisibleMargin = 0;
    // Where the window system has a shown window's client area, where it can know better than Qt
    // (a window manager that moves windows without telling); nothing where Qt's word stands.
    std::function<std::optional<QPoint>(const QWidget *)> clientPosition;
    // The frame around a window's client area, none until the window is framed; Qt's word when
    // empty. Tests give the frames of the window manager they stand for.
    std::function<QMargins(const QWidget *)> frameMargins;
};

// The outer geometry of top-level windows in twips, frame, caption and menu bar included, and
// their placing: what "the window reopens where it was" rests on.
class FrameGeometry {
public:
    FrameGeometry() = default;
    explicit FrameGeometry(FrameRules rules);

    // Before the window manager has framed a window, its frame counts as that of the window it
    // belongs to (the same window manager frames both alike), or as nothing.
    QRect outerGeometryTwips(const QWidget *window) const;
    void setOuterTop(QWidget *window, int twips) const;
    void setOuterLeft(QWidget *window, int twips) const;

    // Places a window now and, where its frame turns out to change its outer size, once more when
    // the frame is known: placing needs the outer size, which X11 tells only after the window is
    // shown. The geometry must outlive the window.
    void place(QWidget *window, std::function<void()> place) const;
    // Centres a window on the primary screen, outer size counted, now and once framed.
    void centreOnScreen(QWidget *window) const;

    // Whether a window at this outer geometry (twips) would show on some screen.
    static bool isOnAnyScreen(const QRect &outerTwips);

private:
    class Replacer;

    QMargins frameMargins(const QWidget *window) const;
    int invisibleMargin(const QWidget *window) const;
    QPoint framePosition(const QWidget *window) const;
    void moveFrame(QWidget *window, QPoint position) const;

    FrameRules m_rules;
};
