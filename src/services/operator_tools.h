#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>

// What the chat screen, its main menu and the composer ask of the IRC-
// operator tools: the operator menu, the OPER dialog and the operator
// results window. They open in the chat screen's operator views while a
// screen has them in place; each returns whether it opened something.
class OperatorViews;

class APP_EXPORT OperatorTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // "Menú IRCop".
    bool openIRCOpMenu();
    // The OPER dialog, its operator name prefilled with `name` (none: the
    // own nick).
    bool openOperDialog(const QString& name = QString());
    // The results window titled `title`, waiting for the capture of an
    // operator command already sent.
    bool showIRCOpResults(const QString& title);

    // `views` must call clearViews before it goes.
    void setViews(OperatorViews* views) { _views = views; }
    void clearViews(OperatorViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    OperatorViews* views() const { return _views; }

private:
    OperatorViews* _views = nullptr;
};

class APP_EXPORT OperatorViews {
public:
    virtual ~OperatorViews() = default;
    virtual bool openIRCOpMenu() = 0;
    virtual bool openOperDialog() = 0;
    // Views that cannot prefill a name open the dialog as usual.
    virtual bool openOperDialogWithName(const QString& name)
    {
        Q_UNUSED(name);
        return openOperDialog();
    }
    virtual bool showIRCOpResults(const QString& title) = 0;
};
