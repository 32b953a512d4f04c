#pragma once

// What a screen reader says for the chat screen's rows: the text a person
// reads on screen, never the bytes that draw it. IRC formatting and other
// control bytes are gone, ":name:" codes are the emoji they show as, and a
// Markdown message is its plain text without marks.

#include "app_export.h"

#include <QString>

class IRCMessage;

namespace accessible_names {

// `text` with IRC formatting and control bytes removed and every ":name:"
// code the emoji tables know replaced by its emoji; unknown codes stay.
APP_EXPORT QString readableText(const QString& text);

// Markdown source as the text it shows: no marks, code and link texts kept,
// blocks on lines of their own; then readableText.
APP_EXPORT QString markdownPlainText(const QString& markdown);

// A message row's name, author first: "Ana: hola", "* Ana saluda" for an
// action, "Ana se unió" for a line about someone, the bare text when there
// is no author. A message drawn as Markdown is named by its plain text.
APP_EXPORT QString messageName(const IRCMessage& message);

} // namespace accessible_names
