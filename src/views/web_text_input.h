#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// The Shift+Insert paste shortcut for text fields, which the platform's own
// key bindings do not give everywhere. A field forwards its key presses:
//     Keys.onPressed: (event) => event.accepted = PasteShortcut.handlePasteKey(event, field, field.activeFocus)
// The paste reads the clipboard on the next turn of the event loop and puts
// its plain text at the caret, replacing the selection.
class APP_EXPORT WebTextInput : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PasteShortcut)
    QML_SINGLETON

public:
    // The text of a field with its selection (start and end may be -1 when
    // the field has none).
    struct Value {
        QString text;
        qsizetype selectionStart = -1;
        qsizetype selectionEnd = -1;

        bool operator==(const Value&) const = default;
    };

    explicit WebTextInput(QObject* parent = nullptr);

    // True only for a first press (not a key repeat) of Insert with Shift held.
    static bool isPasteShortcut(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat);
    static bool isPasteShortcut(const QKeyEvent& event);

    // Handles a key press of `field` (a TextField, TextInput, TextArea or
    // TextEdit). Returns true when the key was the paste shortcut on a
    // focused field: the paste has then been started and the key must go no
    // further. A held-down shortcut's repeats are swallowed too, without
    // pasting, so that the field's own binding does not paste them either.
    static bool handlePasteKey(const QKeyEvent& event, QObject* field, bool hasFocus);
    // The same for a QML key event (its key, modifiers and isAutoRepeat).
    Q_INVOKABLE bool handlePasteKey(QObject* event, QObject* field, bool hasFocus);

    // `value` with `text` put in place of its selection (at the end when it
    // has none) and the caret right after it. An empty text changes nothing.
    static Value insertAtSelection(const Value& value, const QString& text);
    // The same applied to a field: a text item gets it as one undoable edit
    // (nothing for a read-only one); any other object has its text,
    // selectionStart, selectionEnd and cursorPosition properties used.
    Q_INVOKABLE static void insertAtSelection(QObject* field, const QString& text);

    // Reads the clipboard's plain text on the next turn of the event loop and
    // inserts it into `field` when it is not empty; a missing clipboard or a
    // field gone meanwhile changes nothing.
    static void _pasteFromClipboard(QObject* field);

private:
    static bool handle(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat, QObject* field, bool hasFocus);
};
