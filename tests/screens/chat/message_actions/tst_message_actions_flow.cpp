// The dialogs on one message and the chat style sheet in the real window
// against a private InspIRCd, with a second person whose client takes
// message tags: an edit reaches that person as its tag; a temporary message
// disappears here and nothing of it goes out; the style sheet, opened from
// the attachment menu, stores each change the moment it is made.

#include "../../../harness/raw_line_client.h"
#include "platform/preference_store.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");
// The shortest expiry offered.
constexpr qint64 kOneMinuteMs = 60'000;

} // namespace

class TstMessageActionsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString peerLines() const { return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - 8)).join(u'\n'); }

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    // The list row of the message saying `text` from `nick` that the
    // server gave an id; -1 when there is none.
    int rowOf(const QString& nick, const QString& text) const
    {
        const MessageListRows* rows = chat()->messageArea()->rows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const IRCMessage* m = rows->messageAtRow(row);
            if (m && m->nick() == nick && m->message() == text && m->messageId())
                return row;
        }
        return -1;
    }

    QString snackText() const
    {
        const QObject* snack = _w->find(QStringLiteral("chatSnack"));
        return snack ? snack->property("text").toString() : QString();
    }

    bool sendFromComposer(const QString& text)
    {
        if (!_w->typeText(QStringLiteral("chatComposerInput"), text))
            return false;
        _w->pressKey(Qt::Key_Return);
        return true;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        QVERIFY(chat());
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // An own line edited from "Editar mensaje" reaches the second person as
    // the edit tag naming the line's id, and the row shows the new text.
    void editReachesTheOtherPerson()
    {
        const QString original = QStringLiteral("Quedamos a las ocho");
        QVERIFY(sendFromComposer(original));
        QVERIFY2(_peer->waitFor(QStringLiteral(" PRIVMSG %1 :%2").arg(kChannel, original)), qPrintable(peerLines()));
        int row = -1;
        QVERIFY(WindowFixture::waitFor([&] { return (row = rowOf(kNick, original)) >= 0; }));
        // The dialog opens on the row as it is, before or after the server's
        // echo has given the line its id; the edit names the line by the
        // id the other person knows.
        chat()->showEditMessageDialog(row);
        QString id;
        QVERIFY(WindowFixture::waitFor([&] {
            row = rowOf(kNick, original);
            id = row < 0 ? QString() : chat()->messageArea()->rows()->messageAtRow(row)->messageId().value_or(QString());
            return !id.isEmpty() && !id.startsWith(QLatin1String("msg_"));
        }));
        QVERIFY(_w->waitShown(QStringLiteral("editMessageDialog")));
        QCOMPARE(_w->find(QStringLiteral("editMessageField"))->property("text").toString(), original);
        const QString edited = QStringLiteral("Quedamos a las nueve");
        QVERIFY(_w->typeText(QStringLiteral("editMessageField"), edited));
        const int from = int(_peer->lines.size());
        QVERIFY(_w->click(QStringLiteral("editMessageSave")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("editMessageDialog")); }));
        QVERIFY2(WindowFixture::waitFor([&] { return snackText() == QStringLiteral("Mensaje editado"); }),
                 qPrintable(snackText()));

        const QString tag = QStringLiteral("+orbelnet/edit=") + id + QStringLiteral("\\sQuedamos\\sa\\slas\\snueve");
        QVERIFY2(WindowFixture::waitFor([&] {
                     for (const QString& line : _peer->lines.mid(from))
                         if (line.contains(tag) && line.contains(QStringLiteral(" :%1!").arg(kNick)) && line.contains(QStringLiteral(" TAGMSG ")))
                             return true;
                     return false;
                 }),
                 qPrintable(peerLines()));
        QVERIFY(WindowFixture::waitFor([&] { return rowOf(kNick, edited) >= 0; }));
    }

    // The second person's line made temporary for one minute: it goes from
    // this window with "Mensaje temporal eliminado", and nothing about it is
    // sent.
    void temporaryMessageDisappearsHereOnly()
    {
        const QString text = QStringLiteral("Este mensaje se irá pronto");
        const int from = int(_peer->lines.size());
        _peer->say(kChannel, text);
        int row = -1;
        QVERIFY(WindowFixture::waitFor([&] { return (row = rowOf(kPeerNick, text)) >= 0; }));

        const MessageListRows* shown = chat()->messageArea()->rows();
        const QString id = *shown->messageAtRow(row)->messageId();

        chat()->showTemporaryMessageDialog(row);
        QVERIFY(_w->waitShown(QStringLiteral("temporaryMessageDialog")));
        QVERIFY(_w->click(QStringLiteral("expiry_1")));
        const qint64 appliedFrom = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(_w->click(QStringLiteral("temporaryMessageApply")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("temporaryMessageDialog")); }));
        QCOMPARE(snackText(), QStringLiteral("Mensaje se eliminará en 1 minuto"));

        // The line is set to go a minute after "Aplicar".
        row = rowOf(kPeerNick, text);
        QVERIFY(row >= 0);
        const std::optional<qint64> expiresAt = shown->messageAtRow(row)->expiresAt();
        QVERIFY(expiresAt);
        QVERIFY2(*expiresAt >= appliedFrom + kOneMinuteMs && *expiresAt <= QDateTime::currentMSecsSinceEpoch() + kOneMinuteMs,
                 qPrintable(QString::number(*expiresAt - appliedFrom)));
        // Waiting the minute out would only time the engine's timer, which its
        // own tests run on a manual clock; the line is set to go now through
        // the same call, and the window must follow.
        QVERIFY(WindowFixture::engine().setMessageExpiration(kChannel, id, 0));
        QVERIFY(WindowFixture::waitFor([&] { return rowOf(kPeerNick, text) < 0; }));
        const MessageListRows* rows = chat()->messageArea()->rows();
        bool notice = false;
        for (int r = 0; r < rows->rowCount() && !notice; ++r)
            notice = rows->messageAtRow(r)->message() == QStringLiteral("Mensaje temporal eliminado");
        QVERIFY(notice);
        // Nothing of it went to the channel: the second person got no line
        // from this user after its own.
        for (const QString& line : _peer->lines.mid(from))
            QVERIFY2(!line.contains(QStringLiteral(":%1!").arg(kNick)), qPrintable(line));
    }

    // "Estilo de chat" from the attachment menu: a switch and a slider step
    // are stored the moment they change.
    void styleSheetSavesAtOnce()
    {
        QVERIFY(_w->click(QStringLiteral("composerAttachButton")));
        QVERIFY(_w->waitShown(QStringLiteral("composerAttach_chat_style")));
        QVERIFY(_w->click(QStringLiteral("composerAttach_chat_style")));
        QVERIFY(_w->waitFor([&] {
            const QObject* sheet = _w->find(QStringLiteral("chatStyleSheet"));
            return sheet && sheet->property("opened").toBool();
        }));
        ProviderScope& scope = WindowFixture::scope();
        const PreferenceStore& prefs = scope.preferences();

        QVERIFY(_w->click(QStringLiteral("animatedAvatarsSwitch")));
        QVERIFY(WindowFixture::waitFor([&] {
            return prefs.getBool(MessageFormatPreferencesNotifier::kEnableAnimatedAvatarsKey) == false;
        }));
        QVERIFY(!scope.read(messageFormatPreferencesProvider).state().enableAnimatedAvatars);
        QVERIFY(_w->find(QStringLiteral("animatedAvatarsSwitch"))->property("checked").toBool() == false);

        QQuickItem* slider = _w->item(QStringLiteral("avatarScaleSlider"));
        QVERIFY(slider);
        slider->forceActiveFocus();
        _w->pressKey(Qt::Key_Right);
        QVERIFY(WindowFixture::waitFor(
            [&] { return prefs.getDouble(MessageFormatPreferencesNotifier::kAvatarScaleKey) == 1.05; }));
        QCOMPARE(scope.read(messageFormatPreferencesProvider).state().avatarScale, 1.05);
    }
};

WL_TEST_MAIN(TstMessageActionsFlow)
#include "tst_message_actions_flow.moc"
