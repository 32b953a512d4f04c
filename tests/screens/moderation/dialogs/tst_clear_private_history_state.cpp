// "Borrar historial del privado": the question, cancelling, the clearing
// and the snack bar of its result, and the way there from the private
// conversation's topic bar.

#include "../../chat/chat_area_fixture.h"
#include "providers/messages_provider.h"
#include "recording_shell.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "screens/moderation/dialogs/clear_private_history_state.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kT0 = 1'700'000'000'000;

IRCMessage msg(const QString& nick, const QString& conversation, const QString& id)
{
    return IRCMessage(nick, conversation, QStringLiteral("hola"), kT0, { .messageId = id });
}

QStringList heldConversations(MessagesNotifier& store)
{
    store.takeWaiting(true);
    QStringList out;
    for (const IRCMessage& m : store.state())
        out << m.channel();
    return out;
}

// A scope whose history files live in a folder of their own, with Bob's
// conversation (in two letter cases), a channel named like him, a channel
// he spoke in and Eva's conversation in the message store.
struct ClearFixture {
    QTemporaryDir dir;
    ManualTimeSource fileClock;
    std::unique_ptr<ChatHistoryService> files;
    ScopeFixture f; // after the files: its scope goes first

    bool setUp()
    {
        if (!dir.isValid())
            return false;
        files = std::make_unique<ChatHistoryService>(dir.path(), fileClock);
        f.scope->setChatHistory(files.get());
        files->saveMessage(msg("Bob", "Bob", "f1"), QStringLiteral("irc.uno"));
        files->saveMessage(msg("bob", "bob", "f2"), QStringLiteral("irc.dos"));
        files->flushAll();
        MessagesNotifier& store = f.scope->read(messagesProvider);
        for (const IRCMessage& m : { msg("Bob", "Bob", "b1"), msg("bob", "bob", "b2"), msg("Bob", "#bob", "c1"),
                                     msg("Bob", "#sala", "c2"), msg("eva", "eva", "e1") })
            store._onMessage(m);
        return heldConversations(store).size() == 5;
    }
    QString fileOf(const QString& key) const
    {
        return dir.path() + QStringLiteral("/chat_history/") + ChatHistoryService::fileNameForKey(key);
    }
    MessagesNotifier& store() { return f.scope->read(messagesProvider); }
};

} // namespace

class TstClearPrivateHistoryState : public QObject {
    Q_OBJECT

private slots:
    void question()
    {
        ScopeFixture f;
        ClearPrivateHistoryState dialog(*f.scope);
        QSignalSpy opened(&dialog, &ClearPrivateHistoryState::openRequested);
        QVERIFY(!dialog.open(""));
        QVERIFY(!dialog.open("  "));
        QCOMPARE(opened.count(), 0);
        QVERIFY(dialog.open("🐉dragón"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(dialog.text(), "¿Estás seguro de que quieres eliminar todos los mensajes guardados de la "
                                "conversación con 🐉dragón? Esta acción no se puede deshacer.");
    }

    // "Cancelar" deletes nothing, and a later confirmation has nothing to
    // confirm.
    void cancelDeletesNothing()
    {
        ClearFixture c;
        QVERIFY(c.setUp());
        ClearPrivateHistoryState dialog(*c.f.scope);
        QSignalSpy snacks(&dialog, &ClearPrivateHistoryState::snackBarRequested);
        QVERIFY(dialog.open("Bob"));
        dialog.close();
        dialog.confirm();
        QCOMPARE(heldConversations(c.store()).size(), 5);
        QVERIFY(QFileInfo::exists(c.fileOf("irc.uno|Bob")));
        QCOMPARE(snacks.count(), 0);
    }

    // "Borrar": the dialog closes first, then Bob's conversation leaves the
    // store and the files of both servers (no server is connected), and a
    // green snack bar says so for 3 s. A file that stays turns it into the
    // red one, with the server named.
    void confirmClearsAndTells_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("snack");
        QTest::newRow("cleared") << false
                                 << QStringList { "Historial de la conversación con Bob eliminado correctamente",
                                                  "check_circle", "#4caf50" };
        QTest::newRow("a file stays") << true
                                      << QStringList { "Error al borrar historial: no se pudo eliminar el historial "
                                                       "guardado de irc.dos",
                                                       "error", "#f44336" };
    }
    void confirmClearsAndTells()
    {
        QFETCH(bool, blocked);
        QFETCH(QStringList, snack);
        ClearFixture c;
        QVERIFY(c.setUp());
        QVERIFY(!c.f.engine().currentServer());
        if (blocked) {
            // Lines still to be written, and a folder where their file goes.
            c.files->saveMessage(msg("bob", "bob", "f3"), QStringLiteral("irc.dos"));
            QVERIFY(QFile::remove(c.fileOf("irc.dos|bob")));
            QVERIFY(QDir().mkpath(c.fileOf("irc.dos|bob") + QStringLiteral("/dentro")));
        }
        ClearPrivateHistoryState dialog(*c.f.scope);
        QStringList order;
        connect(&dialog, &ClearPrivateHistoryState::closeRequested, this, [&] { order << "closed"; });
        connect(&dialog, &ClearPrivateHistoryState::snackBarRequested, this,
                [&](const QString& text, int ms, const QString& icon, const QString& color) {
                    order << "snack";
                    QCOMPARE((QStringList { text, icon, color }), snack);
                    QCOMPARE(ms, 3000);
                });
        QVERIFY(dialog.open("Bob"));
        dialog.confirm();
        QCOMPARE(order, (QStringList { "closed", "snack" }));
        QCOMPARE(dialog.nick(), QString());
        QCOMPARE(heldConversations(c.store()), (QStringList { "#bob", "#sala", "eva" }));
        QVERIFY(!QFileInfo::exists(c.fileOf("irc.uno|Bob")));
        QCOMPARE(QFileInfo::exists(c.fileOf("irc.dos|bob")), blocked);
    }

    // The private conversation's clear-history button asks the chat
    // screen's moderation views for the confirmation, and says nothing
    // itself.
    void topicBarAsksTheModerationViews()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :hola");
        RecordingShell views(*f.scope);
        views.recordModeration();
        QSignalSpy unavailable(&views.router(), &shell::Router::answeredUnavailable);
        TopicBarState bar(*f.scope);
        bar.setConversation("beto");
        QSignalSpy snacks(&bar, &TopicBarState::snackBarRequested);
        bar.requestClearHistory();
        QCOMPARE(views.texts(), QStringList { "openClearPrivateHistory beto" });
        QCOMPARE(snacks.count(), 0);
        QCOMPARE(unavailable.count(), 0);
    }
};

WL_TEST_GUILESS_MAIN(TstClearPrivateHistoryState)
#include "tst_clear_private_history_state.moc"
