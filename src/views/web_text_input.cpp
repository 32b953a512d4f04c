#include "views/web_text_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

WebTextInput::WebTextInput(QObject* parent)
    : QObject(parent)
{
}

bool WebTextInput::isPasteShortcut(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat)
{
    return key == Qt::Key_Insert && modifiers.testFlag(Qt::ShiftModifier) && !isAutoRepeat;
}

bool WebTextInput::isPasteShortcut(const QKeyEvent& event)
{
    return event.type() == QEvent::KeyPress && isPasteShortcut(event.key(), event.modifiers(), event.isAutoRepeat());
}

bool WebTextInput::handle(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat, QObject* field, bool hasFocus)
{
    if (!hasFocus || !field)
        return false;
    if (isPasteShortcut(key, modifiers, isAutoRepeat)) {
        _pasteFromClipboard(field);
        return true;
    }
    // Repeats of a held shortcut: nothing to paste, but the field's own paste
    // binding must not see them either.
    return key == Qt::Key_Insert && modifiers.testFlag(Qt::ShiftModifier) && isAutoRepeat;
}

bool WebTextInput::handlePasteKey(const QKeyEvent& event, QObject* field, bool hasFocus)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    return handle(event.key(), event.modifiers(), event.isAutoRepeat(), field, hasFocus);
}

bool WebTextInput::handlePasteKey(QObject* event, QObject* field, bool hasFocus)
{
    if (!event)
        return false;
    const int key = event->property("key").toInt();
    const auto modifiers = Qt::KeyboardModifiers::fromInt(event->property("modifiers").toInt());
    const bool isAutoRepeat = event->property("isAutoRepeat").toBool();
    return handle(key, modifiers, isAutoRepeat, field, hasFocus);
}

WebTextInput::Value WebTextInput::insertAtSelection(const Value& value, const QString& text)
{
    if (text.isEmpty())
        return value;
    const qsizetype length = value.text.size();
    const auto bound = [length](qsizetype offset) { return offset < 0 ? length : std::min(offset, length); };
    qsizetype start = bound(value.selectionStart);
    qsizetype end = bound(value.selectionEnd);
    if (start > end)
        std::swap(start, end);

    Value next;
    next.text = value.text.left(start) + text + value.text.mid(end);
    next.selectionStart = next.selectionEnd = start + text.size();
    return next;
}

void WebTextInput::insertAtSelection(QObject* field, const QString& text)
{
    if (!field || text.isEmpty())
        return;
    if (auto* item = qobject_cast<QQuickItem*>(field)) {
        // A text item takes the text as committed input: it replaces the
        // selection at the caret in one edit, ends any composing text and
        // stays on the field's undo history (setting the text property would
        // wipe that history). A read-only item takes no input and no paste.
        if (item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QCoreApplication::sendEvent(item, &event);
        }
        return;
    }
    const QVariant start = field->property("selectionStart");
    const QVariant end = field->property("selectionEnd");
    const Value current {
        field->property("text").toString(),
        start.isValid() ? start.toLongLong() : -1,
        end.isValid() ? end.toLongLong() : -1,
    };
    const Value next = insertAtSelection(current, text);
    field->setProperty("text", next.text);
    // Setting the caret also drops any selection.
    field->setProperty("cursorPosition", int(next.selectionEnd));
}

void WebTextInput::_pasteFromClipboard(QObject* field)
{
    if (!field)
        return;
    // The field is the timer's context: the paste is dropped if it goes away.
    QTimer::singleShot(0, field, [field] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        QClipboard* clipboard = app ? QGuiApplication::clipboard() : nullptr;
        if (!clipboard)
            return;
        const QString text = clipboard->text(QClipboard::Clipboard);
        if (!text.isEmpty())
            insertAtSelection(field, text);
    });
}
