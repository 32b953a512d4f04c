// The login screen, the chat screen and every dialog and sheet opened from
// it, feature by feature, as a screen reader reads them: each control and
// dialog has a Spanish name, no name carries IRC formatting or a shortcode,
// and what a person reads (the error report's failure) is in the tree.

#include "accessible_tree_case.h"
#include "screens/calls/calls_layer_state.h"
#include "screens/support/error_report_dialog_state.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QQuickItem>

namespace {

using Wanted = QList<std::pair<QAccessible::Role, QString>>;

// One dialog of a feature: how it opens, its objectName, and what must be
// in the tree while it shows.
struct Step {
    // Third part of the a11y-<feature>-<state> file names, and the failure message when open
    // returns false: "exit" under the feature "chat" is saved as a11y-chat-exit.txt. Two steps of
    // one feature need different states, or the second overwrites the first.
    QString state;
    // True means the request was made, not that the dialog is up yet; steps waits for that
    // separately.
    std::function<bool()> open;
    QString dialog;
    // Left empty, the step checks only the general naming rules. Those look at the nodes that are
    // there, so a control missing from the tree is noticed only if it is listed here.
    Wanted wanted = {};
};

} // namespace

// Each feature is a private method, which QtTest does not run by itself; namesEveryControl picks
// one by the row's name. A failing QVERIFY or check returns only from the function it stands in,
// so callers ask currentTestFailed before they go on.
class TstAccessibleNamesChat : public AccessibleTreeCase {
    Q_OBJECT

    // Opens each dialog in turn, checks its tree, and closes it.
    void steps(const QString& feature, const QList<Step>& list)
    {
        // One dialog at a time: all of them belong to the same window, so one left open would turn
        // up in the next step's tree.
        for (const Step& step : list) {
            QVERIFY2(step.open(), qPrintable(step.state));
            // Opening finishes on later turns of the event loop, so the condition is polled
            // instead of tested once.
            QTRY_VERIFY2(opened(*_saver, step.dialog), qPrintable(step.dialog));
            check(feature, step.state, step.wanted);
            if (QTest::currentTestFailed())
                return;
            QObject* dialog = _saver->find(step.dialog);
            QMetaObject::invokeMethod(dialog, "close");
            // Waits on visible because a popup stays visible until its exit transition ends, and
            // the tree walk takes in whatever still shows.
            QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(step.dialog));
        }
    }

    bool menu(const char* item)
    {
        // The result is true whatever the item does, just to fit Step::open. An item that opens
        // nothing is caught by the wait for the dialog in steps.
        _chat->chooseMenuItem(QString::fromLatin1(item));
        return true;
    }

    void login()
    {
        // No server and no chat here: the page and theme are set up directly, and _chat stays
        // null, so walkFeature has no connection status to reset.
        QVERIFY(_saver->load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QTRY_VERIFY(shown(QStringLiteral("loginEnterButton")));
        check(QStringLiteral("login"), QStringLiteral("screen"));
        QVERIFY(click(QStringLiteral("loginMoreOptions")));
        QTRY_VERIFY(shown(QStringLiteral("loginHostField")));
        // Both fields are named as wanted because a field absent from the tree breaks no naming
        // rule and would go unnoticed.
        check(QStringLiteral("login"), QStringLiteral("more-options"),
              { { QAccessible::EditableText, QStringLiteral("Host") },
                { QAccessible::EditableText, QStringLiteral("Puerto") } });
        if (QTest::currentTestFailed())
            return;
        // A registered nick's form, with its password field.
        QVERIFY(click(QStringLiteral("loginTabRegistered")));
        QTRY_VERIFY(shown(QStringLiteral("loginPasswordField")));
        // The password field is judged by its description instead of its name, so a missing
        // description fails here.
        check(QStringLiteral("login"), QStringLiteral("registered"));
    }

    void chat()
    {
        QVERIFY(openChatScreen());
        // Service lines with IRC formatting: read without the codes.
        _fx->engine().handleIncomingLine(QStringLiteral(":NickServ!service@services.orbelnet NOTICE Nube :"
                                                        "Tu nick \x02Nube\x02 está \x03"
                                                        "04registrado\x0F. Usa \x1D/msg NickServ HELP\x1D\x1F ahora\x1F"));
        // The literal is cut after \x03 because a hex escape in C++ swallows every hex digit that
        // follows. Uncut, "\x0312" would be one escape instead of the colour code followed by the
        // digits 12,01.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test NOTICE Nube :\x03"
                                                        "12,01Bienvenido\x03 a \x02\x16Orbelnet\x0F"));
        _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :hola \x02"
                                                        "a todos\x02"));
        check(QStringLiteral("chat"), QStringLiteral("screen"));
        if (QTest::currentTestFailed())
            return;
        // The nick service's own conversation, where its notices go.
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("NickServ"));
        // The wanted name is compared whole. Bold "\x02Nube\x02" has to come out as Nube and
        // "\x03" with "04registrado\x0F" as registrado, so a colour digit left behind fails as
        // surely as a control code.
        check(QStringLiteral("chat"), QStringLiteral("service"),
              { { QAccessible::StaticText,
                  QStringLiteral("NickServ: Tu nick Nube está registrado. Usa /msg NickServ HELP ahora") } });
        // Goes back to the channel before the failure test, so the conversation is restored
        // whether or not the check passed.
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        if (QTest::currentTestFailed())
            return;
        steps(QStringLiteral("chat"),
              {
                  { "exit", [this] { return menu("exit"); }, "exitDialog" },
                  { "server", [this] { return menu("server"); }, "serverSwitchDialog" },
                  { "credits", [this] { return menu("credits"); }, "creditsDialog" },
                  { "style",
                    [this] {
                        _chat->showChatStyleSheet();
                        return true;
                    },
                    "chatStyleSheet" },
                  { "search",
                    [this] {
                        _chat->openSearch();
                        return true;
                    },
                    "messageSearchDialog" },
              });
    }

    void support()
    {
        QVERIFY(openChatScreen());
        steps(QStringLiteral("support"),
              {
                  { "sheet", [this] { return menu("cau"); }, "supportSheet" },
                  { "advanced", [this] { return menu("advanced"); }, "advancedSettingsDialog" },
              });
        if (QTest::currentTestFailed())
            return;
        // steps has closed the sheet again, so it is opened a second time to reach its report
        // button.
        menu("cau");
        QTRY_VERIFY(opened(*_saver, QStringLiteral("supportSheet")));
        // Lets the sheet come to rest before the click on one of its items.
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("supportReportError")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("errorReportDialog")));
        check(QStringLiteral("support"), QStringLiteral("error-report"));
        if (QTest::currentTestFailed())
            return;
        // Nothing answers at the report's address: the failure is read too.
        auto* form = _saver->find(QStringLiteral("errorReportDialog"))->property("controller").value<ErrorReportDialogState*>();
        // value gives null when the property holds another type, and the calls below go through
        // this pointer.
        QVERIFY(form);
        form->setDescription(QStringLiteral("La aplicación se cierra al abrir los ajustes"));
        form->setEmail(QStringLiteral("nube@orbelnet.net"));
        form->submit();
        // submit returns before the outcome is known. The message arrives through the event loop,
        // and the wait is 10 s instead of the macro's usual 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!form->errorMessage().isEmpty(), 10'000);
        // The wanted text is taken from the form itself, so the wording may change freely, but the
        // whole message must be the name of one static text.
        check(QStringLiteral("support"), QStringLiteral("error-report-failed"),
              { { QAccessible::StaticText, form->errorMessage() } });
    }

    void assistant()
    {
        QVERIFY(openChatScreen());
        steps(QStringLiteral("assistant"), { { "dialog", [this] { return menu("voice"); }, "voiceAssistantDialog" } });
    }

    void moderation()
    {
        QVERIFY(openChatScreen());
        shell::Router& router = shellRouter();
        // Lirio is in the channel because connectToOrbelnet fed a names reply listing her, and
        // Nube holds @ there. The lambdas refer to the local router, which lasts long enough
        // because steps calls them before this method returns.
        steps(QStringLiteral("moderation"),
              {
                  { "user-sheet", [&] { return router.request(shell::OpenUserMenu { QStringLiteral("Lirio") }); },
                    "userMenuSheet" },
                  { "ban-list", [&] { return router.request(shell::OpenBanList { QStringLiteral("#orbelnet") }); },
                    "banListDialog" },
                  { "channel-list", [&] { return router.request(shell::OpenChannelList {}); }, "channelListDialog" },
                  { "channel-modes", [&] { return router.request(shell::OpenChannelModes { QStringLiteral("#orbelnet") }); },
                    "channelModesDialog" },
                  { "clear-private",
                    [&] { return router.request(shell::OpenClearPrivateHistory { QStringLiteral("Lirio") }); },
                    "clearPrivateHistoryDialog" },
              });
    }

    void operatorTools()
    {
        QVERIFY(openChatScreen());
        // Nube is one of the network's staff: the operator tools open.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("staff/nicks"), QStringLiteral("nube"));
        // The edit is made on a local object and takes effect when it is installed here. This has
        // to follow openChatScreen, whose connect sets the deployment too.
        DeploymentSettings::setInstance(settings);
        shell::Router& router = shellRouter();
        steps(QStringLiteral("operator"),
              {
                  { "menu", [&] { return router.request(shell::OpenIrcOpMenu {}); }, "ircOpMenu" },
                  { "oper", [&] { return router.request(shell::OpenOperDialog {}); }, "operDialog" },
              });
    }

    void networkServices()
    {
        QVERIFY(openChatScreen());
        shell::Router& router = shellRouter();
        steps(QStringLiteral("network-services"),
              {
                  { "menu", [&] { return router.request(shell::OpenServicesMenu {}); }, "servicesMenu" },
                  { "identify", [&] { return router.request(shell::OpenNickIdentify {}); }, "nickIdentifyDialog" },
                  { "recover", [&] { return router.request(shell::OpenRecoverNick {}); }, "recoverNickDialog" },
              });
    }

    void profiles()
    {
        QVERIFY(openChatScreen());
        steps(QStringLiteral("profiles"), { { "menu", [this] { return menu("profile"); }, "profileConfigMenu" } });
    }

    void calls()
    {
        QVERIFY(openChatScreen());
        steps(QStringLiteral("calls"),
              { { "terms",
                  [this] {
                      auto* calls = layerState<CallsLayerState>(QStringLiteral("callsLayer"));
                      // Without the layer the step returns false, and steps fails with the state
                      // "terms" as its message.
                      if (!calls)
                          return false;
                      // Asking for a private video call brings up the terms dialog, which steps
                      // closes again without pressing anything in it.
                      calls->iniciarVideollamadaPrivada(QStringLiteral("Lirio"));
                      return true;
                  },
                  "videoTermsDialog" } });
    }

private slots:
    // Runs once before the rows. If accessibility does not come on, QtTest runs none of them, so
    // no row is checked against an empty tree.
    void initTestCase() { turnAccessibilityOn(); }

    void namesEveryControl_data()
    {
        QTest::addColumn<QString>("feature");
        // Each name here needs an entry in the table of namesEveryControl.
        for (const char* feature : { "login", "chat", "support", "assistant", "moderation", "operator",
                                     "network-services", "profiles", "calls" })
            QTest::newRow(feature) << QString::fromLatin1(feature);
    }
    void namesEveryControl()
    {
        QFETCH(QString, feature);
        // A name missing from this table would give a null member pointer from QHash::value, and
        // walkFeature calls what it gets without testing it.
        const QHash<QString, void (TstAccessibleNamesChat::*)()> features {
            { "login", &TstAccessibleNamesChat::login },
            { "chat", &TstAccessibleNamesChat::chat },
            { "support", &TstAccessibleNamesChat::support },
            { "assistant", &TstAccessibleNamesChat::assistant },
            { "moderation", &TstAccessibleNamesChat::moderation },
            { "operator", &TstAccessibleNamesChat::operatorTools },
            { "network-services", &TstAccessibleNamesChat::networkServices },
            { "profiles", &TstAccessibleNamesChat::profiles },
            { "calls", &TstAccessibleNamesChat::calls },
        };
        // A failed macro returns only from the feature's method, so walkFeature still drops the
        // connection and the server, and the next row starts afresh.
        walkFeature(feature, features);
    }
};

WL_SHOTS_MAIN(TstAccessibleNamesChat)
#include "tst_accessible_names_chat.moc"
