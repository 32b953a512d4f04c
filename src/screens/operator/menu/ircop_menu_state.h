#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class IRCService;

// One tile of "Menú IRCop" and what a tap on it does.
struct IRCOpMenuItem {
    enum class Action {
        StaffPanel,       // closes the menu; the staff page opens
        WebPanel,         // closes the menu and opens the operators' web panel
        DialogOverMenu,   // the command's dialog opens over the still-open menu
        CloseThenDialog,  // the menu closes, then the command's dialog opens
        CloseSendResults, // the menu closes, the request goes out, its results window opens
        CloseSendSnack,   // the menu closes, the request goes out, a snack bar says so
    };

    QString section;     // the section's title
    QString sectionIcon; // a Material icon ligature
    QString id;          // the tile's word; for a command dialog, its dialog id
    QString title;
    QString subtitle;
    QString icon;  // a Material icon ligature
    QString color; // "#RRGGBB", or "" for the theme's primary colour
    Action action = Action::DialogOverMenu;
    // CloseSendResults: the results window's title; CloseSendSnack: the text.
    QString resultText;
    // The engine request of the sending tiles.
    bool (IRCService::*request)() = nullptr;
};

// The tiles of the menu, in display order; the first tile of a section
// carries that section's header.
class APP_EXPORT IRCOpMenuItems : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        SectionIconRole,
        IdRole,
        TitleRole,
        SubtitleRole,
        IconRole,
        ColorRole,
        FirstInSectionRole,
    };

    explicit IRCOpMenuItems(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// "Menú IRCop": the one table of its tiles, the operator flag read as it
// opens (subtitle and warning banner), and what each tile does. Whether the
// menu opens at all is the operator layer's gate.
class APP_EXPORT IRCOpMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(IRCOpMenuItems* items READ items CONSTANT)
    Q_PROPERTY(bool isIRCOp READ isIRCOp NOTIFY refreshed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY refreshed)
public:
    static constexpr int kVersionSnackMs = 2000;
    static constexpr int kNotSentSnackMs = 3000;
    static inline const QString kTitle = QStringLiteral("Menú IRCop");
    static inline const QString kOperatorSubtitle = QStringLiteral("Comandos de operador IRC (UnrealIRCd)");
    static inline const QString kNotOperatorSubtitle = QStringLiteral("Comandos de operador IRC (requiere autenticación)");

    explicit IRCOpMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Every tile, in display order.
    static const QList<IRCOpMenuItem>& table();
    // The operators' web panel: its host, and the address the tile opens.
    static QString webPanelHost();
    static QString webPanelAddress();

    IRCOpMenuItems* items() { return &_items; }
    bool isIRCOp() const { return _isIRCOp; }
    QString subtitle() const { return _isIRCOp ? kOperatorSubtitle : kNotOperatorSubtitle; }

    // Reads the operator flag: the menu calls it as it opens and keeps what
    // it read while it is open.
    Q_INVOKABLE void refresh();
    // Runs the tile `id`.
    Q_INVOKABLE void choose(const QString& id);

    // Tests record the engine requests instead of sending them; the answer
    // is whether the request was written.
    using Sender = std::function<bool(bool (IRCService::*)())>;
    void setSender(Sender sender) { _sender = std::move(sender); }

signals:
    void refreshed();
    // The sheet closes before the tile acts.
    void closeRequested();
    void commandDialogRequested(const QString& id);
    void resultsRequested(const QString& title);
    // "Panel de Administración": the staff page is to open.
    void staffPanelRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    bool _send(bool (IRCService::*request)());

    IRCService& _irc;
    IRCOpMenuItems _items;
    bool _isIRCOp = false;
    Sender _sender;
};
