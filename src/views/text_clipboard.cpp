/*
 * Passes text to the GUI application's clipboard.
 */
#include "views/text_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

TextClipboard::TextClipboard(QObject* parent)
    : QObject(parent)
{
}

void TextClipboard::setText(const QString& text)
{
    // The clipboard needs a QGuiApplication; under a plain QCoreApplication the call returns.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
