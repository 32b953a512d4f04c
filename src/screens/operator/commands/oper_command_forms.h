#pragma once

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One field of an operator command dialog.
class APP_EXPORT OperCommandField {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // The example shown in the empty field, "" for none.
    Q_PROPERTY(QString hint MEMBER hint CONSTANT)
    // What the field holds as the dialog opens.
    Q_PROPERTY(QString initial MEMBER initial CONSTANT)
    Q_PROPERTY(bool required MEMBER required CONSTANT)
    // Takes line breaks and shows up to three lines.
    Q_PROPERTY(bool multiLine MEMBER multiLine CONSTANT)
    // Opens the numeric keyboard.
    Q_PROPERTY(bool numeric MEMBER numeric CONSTANT)
    // A secret: each character shows as a dot.
    Q_PROPERTY(bool hidden MEMBER hidden CONSTANT)
public:
    QString label;
    QString hint;
    QString initial;
    bool required = false;
    bool multiLine = false;
    bool numeric = false;
    bool hidden = false;
};
Q_DECLARE_METATYPE(OperCommandField)

// What a dialog does once it went out: a snack bar or the results window.
struct OperCommandOutcome {
    // The snack text, "" when the results window opens instead.
    QString snack;
    // The results window's title, "" when a snack bar shows instead.
    QString resultsTitle;
};

// The call a valid press makes on the engine: the builder's name and its
// arguments in its order, an absent optional one as none.
struct OperCommandCall {
    QString operation;
    QList<std::optional<QString>> arguments;
    // CONNECT's port.
    std::optional<int> port;
    bool operator==(const OperCommandCall&) const = default;
};

// One operator command dialog.
struct OperCommandForm {
    // The operator menu's id: the command word in lower case.
    QString id;
    QString title;
    // The title's colour; invalid for the theme's text colour.
    QColor titleColor;
    // A warning above the fields, "" for none.
    QString note;
    QList<OperCommandField> fields;
    // The confirm button carries the command word in this colour.
    QString confirmText;
    QColor confirmColor;
    QString operation;
    // From the trimmed values (an empty optional one as ""), what shows
    // once the command went out.
    std::function<OperCommandOutcome(const QStringList&)> outcome;
};

namespace oper_commands {

// The 24 dialogs, in the order of the operator menu.
APP_EXPORT const QList<OperCommandForm>& forms();
// The dialog of `id`, none for an id that is not in the table.
APP_EXPORT const OperCommandForm* formFor(const QString& id);

// A CONNECT port as typed: a whole number between 1 and 65535, in decimal or
// as "0x" and hexadecimal digits, with an optional "+" and blanks around it;
// none for anything else.
APP_EXPORT std::optional<int> parseConnectPort(const QString& text);

// What a press of the confirm button makes of `values` (one per field, as
// typed).
struct Decision {
    // Nothing happens: a required field is blank or the port is no port.
    bool ignored = false;
    // The press is refused with this message ("" when it is not).
    QString error;
    OperCommandCall call;
    OperCommandOutcome outcome;
};
APP_EXPORT Decision decide(const OperCommandForm& form, const QStringList& values);

} // namespace oper_commands
