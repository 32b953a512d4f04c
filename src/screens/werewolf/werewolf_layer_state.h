#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/werewolf/werewolf_commands.h"
#include "shell/requests/shell_router.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The werewolf game of one chat screen: the command sheet, its vote dialog
// and the introduction shown after joining the game's channel. It puts
// itself behind the werewolf tools while it lives, so the chat screen and
// the own-profile menu open them through the tools. The sheet, the vote
// dialog and their snack bars belong to the layer, whichever view opened
// the sheet.
class APP_EXPORT WerewolfLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The command sheet is shown.
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)
    // The vote dialog over the sheet is shown.
    Q_PROPERTY(bool voteOpen READ voteOpen NOTIFY voteOpenChanged)
    // The introduction is shown.
    Q_PROPERTY(bool introOpen READ introOpen NOTIFY introOpenChanged)
    // WerewolfCommandGroup values, top to bottom.
    Q_PROPERTY(QVariantList groups READ groups CONSTANT)
    // The rules page as the sheet names it, without a scheme.
    Q_PROPERTY(QString rulesPage READ rulesPage CONSTANT)

public:
    explicit WerewolfLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~WerewolfLayerState() override;

    bool menuOpen() const { return _menuOpen; }
    bool voteOpen() const { return _voteOpen; }
    bool introOpen() const { return _introOpen; }
    QVariantList groups() const;
    QString rulesPage() const { return _rulesPage; }

    // What the shell routes here (OpenWerewolfMenu, OpenWerewolfIntro).
    Q_INVOKABLE void showWerewolfMenu();
    Q_INVOKABLE void showWerewolfIntroDialog();

    // A button of the sheet: "votekill" opens the vote dialog, any other
    // word of the table goes out at once.
    Q_INVOKABLE void chooseCommand(const QString& command);
    // "." and the word to the game's channel; the confirmation when the
    // engine took the line, the refusal when it did not. True when sent.
    Q_INVOKABLE bool sendCommand(const QString& command);
    // Opens the vote dialog.
    Q_INVOKABLE void sendVotekillCommand();
    // "Votar" (or Enter) with what was typed: a blank nick does nothing and
    // the dialog stays; a sent vote closes it. A vote the engine refused
    // keeps the dialog and its nick, for another try once in the channel.
    // True when the line went out.
    Q_INVOKABLE bool vote(const QString& typed);
    // "Ver comandos del juego": the sheet takes the introduction's place.
    Q_INVOKABLE void showCommandsFromIntro();
    // The rules page in the browser, when the system can open it.
    Q_INVOKABLE bool openRulesPage();

    // The views went (the X, a tap outside, Escape, "Cancelar").
    Q_INVOKABLE void closeMenu();
    Q_INVOKABLE void closeVote();
    Q_INVOKABLE void closeIntro();

signals:
    void menuOpenChanged();
    void voteOpenChanged();
    void introOpenChanged();
    // A snack bar for the chat screen: text, duration, Material icon ("" for
    // none), background colour ("" for the usual one).
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    bool _send(const QString& line);
    void _setMenuOpen(bool open);
    void _setVoteOpen(bool open);
    void _setIntroOpen(bool open);

    ProviderScope& _scope;
    shell::Router& _shell;
    QString _rulesPage;
    bool _menuOpen = false;
    bool _voteOpen = false;
    bool _introOpen = false;
};
