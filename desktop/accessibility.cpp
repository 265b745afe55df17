// SPDX-License-Identifier: MIT
#include "desktop/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Accessibility {

namespace {

constexpr const char *kSpeakAsShown = "kestrumSpeakAsShown";
constexpr const char *kKeepName = "kestrumKeepName";

// Qt makes and keeps an object's interface the first time anything asks, even while a base
// class constructor runs: drop it, so that the next question reaches the factory below.
void forgetInterface(QObject *object)
{
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

// A line edit whose text is given as spoken: same length, so offsets and the selection are
// those of the field itself. Editable through it unless the field is read-only.
class SpokenField : public QAccessibleWidget,
                    public QAccessibleTextInterface,
                    public QAccessibleEditableTextInterface {
public:
    explicit SpokenField(QLineEdit *field)
        : QAccessibleWidget(field, QAccessible::EditableText)
    {
    }

    QLineEdit *field() const { return static_cast<QLineEdit *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return spoken(field()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface && !field()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index != 0 || !field()->hasSelectedText())
            return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { field()->deselect(); }
    void setSelection(int, int start, int end) override
    {
        field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        return spoken(field()->text()).mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QFontMetrics metrics(field()->font());
        const QString shown = field()->text();
        const QRect contents = field()->contentsRect();
        const int left = contents.left() + metrics.horizontalAdvance(shown.left(offset));
        const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 1;
        const QPoint topLeft = field()->mapToGlobal(QPoint(left, contents.top()));
        return { topLeft, QSize(width, contents.height()) };
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { field()->setCursorPosition(end); }
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        field()->setSelection(start, end - start);
        field()->insert(text);
    }

    // One run without attributes, the whole text: Qt's line edits give an empty run at each
    // offset, and Orca then reads the text without its last character.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// A choose-only list named by its accessible name, its choice as its value.
class NamedList : public QAccessibleWidget {
public:
    explicit NamedList(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
        addControllingSignal(u"activated(int)"_s);
    }

    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return list()->currentText();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        // Orca reads a list's choice through the selection interface, which Qt offers from 6.5
        // on; before that it reads the description of whatever has the focus.
        if (t == QAccessible::Description && list()->currentIndex() >= 0)
            return list()->currentText();
#endif
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        return list()->view() ? 1 : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && list()->view() ? QAccessible::queryAccessibleInterface(list()->view())
                                            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && list()->view() && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return { showMenuAction(), pressAction(), setFocusAction() };
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt before 6.8 has no announcements; screen readers speak a notification as it shows.
class SpokenNotice : public QWidget {
public:
    explicit SpokenNotice(QWidget *window)
        : QWidget(window)
    {
        setObjectName(u"spokenNotice"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        forgetInterface(this);
    }
};
#endif

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Asked for the object's own class first, then for each base class: answering the first
    // question wins over Qt's own interface for the base class.
    Q_UNUSED(className);
    if (object->property(kSpeakAsShown).toBool())
        if (auto *field = qobject_cast<QLineEdit *>(object))
            return new SpokenField(field);
    if (object->property(kKeepName).toBool())
        if (auto *list = qobject_cast<QComboBox *>(object))
            return new NamedList(list);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (auto *notice = dynamic_cast<SpokenNotice *>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
#endif
    return nullptr;
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

QString spoken(QString text)
{
    return text.replace(u'\\', QChar(0x00A5));
}

void speakAsShown(QWidget *lineEdit)
{
    install();
    lineEdit->setProperty(kSpeakAsShown, true);
    forgetInterface(lineEdit);
}

void keepName(QComboBox *list)
{
    install();
    list->setProperty(kKeepName, true);
    forgetInterface(list);
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list] {
        QAccessibleEvent changed(list, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    });
#endif
}

void announce(QWidget *source, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(source, spoken(text));
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
#else
    QWidget *window = source->window();
    auto *notice = window->findChild<SpokenNotice *>(u"spokenNotice"_s, Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new SpokenNotice(window);
    notice->hide();
    notice->setAccessibleName(spoken(text));
    notice->show();
#endif
}

FocusFirst::FocusFirst(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FocusFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (m_pending && watched == m_pending) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress: selectPending(); break;
        case QEvent::FocusOut:
            m_pending.clear(); // the selection would go with the focus
            break;
        default: break;
        }
    }
    if (event->type() != QEvent::FocusIn || !QAccessible::isActive())
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (!field
        || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
            && reason != Qt::ShortcutFocusReason)
        || field->hasSelectedText() || !field->inputMask().isEmpty())
        return false;
    // The same focus without the selection QLineEdit makes for these reasons; the selection next.
    QFocusEvent unselected(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(field, &unselected);
    m_pending = field;
    QMetaObject::invokeMethod(this, &FocusFirst::selectPending, Qt::QueuedConnection);
    return true;
}

void FocusFirst::selectPending()
{
    if (QLineEdit *field = m_pending) {
        m_pending.clear();
        if (field->hasFocus() && !field->hasSelectedText())
            field->selectAll();
    }
}

} // namespace Accessibility
