// The channel modes dialog without a window: the rows and their switches
// following the engine's record of the channel, the exact lines each switch
// writes, the key and limit prompts (trimming, values the server would take
// otherwise than typed, a dialog closed before the answer), typed text that
// would break a line, and no confirmation when nothing went out.

#include "../../chat/chat_area_fixture.h"
#include "models/irc_channel.h"
#include "providers/not_sent_text.h"
#include "screens/moderation/channel_modes/channel_modes_dialog_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// "#sala" joined as ana's, the modes dialog opened on it as the opener
// spelled it, its model watched by Qt's model checker.
struct Opened : ChatAreaFixture {
    std::unique_ptr<ChannelModesDialogState> state;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> snacks;

    bool setUp(const QString& channel = QStringLiteral("#Sala"), bool open = true)
    {
        if (!connect())
            return false;
        joined(QStringLiteral("#sala"));
        state = std::make_unique<ChannelModesDialogState>(*scope);
        tester = std::make_unique<QAbstractItemModelTester>(state->modes(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        snacks = std::make_unique<QSignalSpy>(state.get(), &ChannelModesDialogState::snackBarRequested);
        state->setChannel(channel);
        if (open)
            state->open();
        return true;
    }
    // The letters whose switch is on, in row order.
    QString on() const
    {
        QString out;
        for (int row = 0; row < state->modes()->rowCount(); ++row) {
            const QModelIndex at = state->modes()->index(row);
            if (at.data(ChannelModesModel::OnRole).toBool())
                out += at.data(ChannelModesModel::LetterRole).toString();
        }
        return out;
    }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *snacks) {
            out << args.at(0).toString();
            if (args.at(1).toInt() != ChannelModesDialogState::kSnackMs)
                out << QStringLiteral("(duration %1)").arg(args.at(1).toInt());
        }
        return out;
    }
    const IRCChannel* record() { return engine().channel(QStringLiteral("#sala")); }
};

// How a prompt is answered in a toggle row.
enum class Answer {
    None,
    Key,
    Limit,
    KeyAfterClose,
    LimitAfterClose
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TstChannelModesState : public QObject {
    Q_OBJECT

private slots:
    // The rows in order with their texts and symbols, as the model gives
    // them to the view.
    void rows()
    {
        Opened f;
        QVERIFY(f.setUp());
        const struct {
            const char* letter;
            const char* label;
            const char* icon;
            const char* description;
        } expected[] = {
            { "i", "Solo invitados", "person_add", "Solo pueden entrar usuarios invitados (+i)." },
            { "m", "Moderado", "record_voice_over", "Solo los usuarios con voz (+v) pueden hablar." },
            { "n", "Sin externos", "volume_off", "Bloquea mensajes de usuarios que no están en el canal." },
            { "t", "Topic protegido", "policy", "Solo operadores pueden cambiar el tema." },
            { "s", "Canal secreto", "visibility_off", "El canal no aparece en la lista (/list)." },
            { "k", "Clave", "vpn_key", "Requiere una clave para entrar." },
            { "l", "Límite", "123", "Máximo de usuarios simultáneos." },
        };
        ChannelModesModel& model = *f.state->modes();
        QCOMPARE(model.rowCount(), int(std::size(expected)));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex at = model.index(row);
            QCOMPARE(at.data(ChannelModesModel::LetterRole).toString(), QString::fromUtf8(expected[row].letter));
            QCOMPARE(at.data(ChannelModesModel::LabelRole).toString(), QString::fromUtf8(expected[row].label));
            QCOMPARE(at.data(ChannelModesModel::IconRole).toString(), QString::fromUtf8(expected[row].icon));
            QCOMPARE(at.data(ChannelModesModel::DescriptionRole).toString(), QString::fromUtf8(expected[row].description));
        }
        const QHash<int, QByteArray> roles = model.roleNames();
        for (const char* name : { "letter", "label", "icon", "description", "on" })
            QVERIFY2(roles.values().contains(name), name);
    }

    // Opening asks once, with the channel's name normalised; the answer and
    // later changes move the switches (only those that changed) and the mode
    // text; leaving the channel turns everything off.
    void switchesFollowTheEngine()
    {
        Opened f;
        QVERIFY(f.setUp());
        QCOMPARE(f.written("^MODE"), QStringList { "MODE #sala" });
        QCOMPARE(f.state->channel(), "#Sala");
        QCOMPARE(f.state->_normalized(), "#sala");
        QCOMPARE(f.on(), "");
        QCOMPARE(f.state->modeText(), "Sin modos especiales");

        QSignalSpy changed(f.state->modes(), &QAbstractItemModel::dataChanged);
        QSignalSpy text(f.state.get(), &ChannelModesDialogState::modeTextChanged);
        f.line(":irc.test 324 ana #sala +tn");
        QCOMPARE(f.on(), "nt");
        QCOMPARE(f.state->modeText(), "+nt");
        QCOMPARE(changed.count(), 2);
        QVERIFY(text.count() >= 1);

        changed.clear();
        f.line(":bea!b@h.example MODE #sala +mk-t secreto");
        QCOMPARE(f.on(), "mnk");
        QCOMPARE(f.state->modeText(), "+kmn");
        QCOMPARE(changed.count(), 3);

        // "Recargar modos" asks again.
        f.state->reload();
        QCOMPARE(f.written("^MODE"), QStringList({ "MODE #sala", "MODE #sala" }));

        f.line(":ana!a@h.example PART #sala");
        QCOMPARE(f.on(), "");
        QCOMPARE(f.state->modeText(), "Sin modos especiales");
        QCOMPARE(f.snackTexts(), QStringList {});
    }

    // A channel the engine holds no record of: every switch off, the plain
    // text, and the switches still write.
    void unknownChannel()
    {
        Opened f;
        QVERIFY(f.setUp(QStringLiteral("#otra")));
        f.line(":irc.test 324 ana #sala +nt");
        QCOMPARE(f.on(), "");
        QCOMPARE(f.state->modeText(), "Sin modos especiales");
        f.state->setModeSwitch("m", true);
        QCOMPARE(f.written("^MODE"), QStringList({ "MODE #otra", "MODE #otra +m" }));
    }

    // What each switch writes and says. The key and the limit ask first:
    // the answer is the same through "Aceptar" and Enter (trimmed); a key or
    // limit the server would take otherwise than typed keeps the prompt open
    // with the reason; an answer after the dialog closed does nothing.
    void toggle_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("on");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("promptError");
        const auto row = [](const char* name, const char* letter, bool on, Answer answer, const QString& typed,
                            const QStringList& lines, const QStringList& said, const QString& error = QString()) {
            QTest::newRow(name) << QString(letter) << on << answer << typed << lines << said << error;
        };
        const QString badKey = ChannelModesDialogState::kBadKeyText;
        const QString badLimit = ChannelModesDialogState::kBadLimitText;
        row("invite only on", "i", true, Answer::None, "", { "MODE #sala +i" }, {});
        row("moderated on", "m", true, Answer::None, "", { "MODE #sala +m" }, {});
        row("moderated off", "m", false, Answer::None, "", { "MODE #sala -m" }, {});
        row("no outside off", "n", false, Answer::None, "", { "MODE #sala -n" }, {});
        row("topic on", "t", true, Answer::None, "", { "MODE #sala +t" }, {});
        row("secret on", "s", true, Answer::None, "", { "MODE #sala +s" }, {});
        row("key", "k", true, Answer::Key, "clave", { "MODE #sala +k clave" }, { "Clave establecida" });
        row("key with blanks around", "k", true, Answer::Key, "  clave \t", { "MODE #sala +k clave" },
            { "Clave establecida" });
        row("key with emoji", "k", true, Answer::Key, "🐉ñu", { "MODE #sala +k 🐉ñu" }, { "Clave establecida" });
        row("key empty", "k", true, Answer::Key, "", {}, {});
        row("key of blanks", "k", true, Answer::Key, "   ", {}, {});
        row("key with a blank inside", "k", true, Answer::Key, "mi clave", {}, {}, badKey);
        row("key with a comma", "k", true, Answer::Key, "a,b", {}, {}, badKey);
        row("key with a leading colon", "k", true, Answer::Key, ":clave", {}, {}, badKey);
        row("key with a line break", "k", true, Answer::Key, "a\r\nQUIT", {}, {}, badKey);
        row("key with NUL", "k", true, Answer::Key, QStringLiteral("a") + QChar(u'\0') + "b", {}, {}, badKey);
        row("key after close", "k", true, Answer::KeyAfterClose, "clave", {}, {});
        row("key off, none stored", "k", false, Answer::None, "", { "MODE #sala -k" }, { "Clave eliminada" });
        row("limit 25", "l", true, Answer::Limit, "25", { "MODE #sala +l 25" }, { "Límite fijado a 25" });
        row("limit with blanks", "l", true, Answer::Limit, " 25 ", { "MODE #sala +l 25" }, { "Límite fijado a 25" });
        row("limit 1", "l", true, Answer::Limit, "1", { "MODE #sala +l 1" }, { "Límite fijado a 1" });
        row("limit letters", "l", true, Answer::Limit, "veinte", {}, {});
        row("limit decimal", "l", true, Answer::Limit, "2.5", {}, {});
        row("limit too large", "l", true, Answer::Limit, "99999999999", {}, {});
        row("limit empty", "l", true, Answer::Limit, "", {}, {});
        row("limit 0", "l", true, Answer::Limit, "0", {}, {}, badLimit);
        row("limit negative", "l", true, Answer::Limit, "-3", {}, {}, badLimit);
        row("limit after close", "l", true, Answer::LimitAfterClose, "25", {}, {});
        row("limit off", "l", false, Answer::None, "", { "MODE #sala -l" }, { "Límite eliminado" });
    }
    void toggle()
    {
        QFETCH(QString, letter);
        QFETCH(bool, on);
        QFETCH(Answer, answer);
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, said);
        QFETCH(QString, promptError);
        Opened f;
        QVERIFY(f.setUp());
        QSignalSpy keyPrompt(f.state.get(), &ChannelModesDialogState::keyPromptRequested);
        QSignalSpy limitPrompt(f.state.get(), &ChannelModesDialogState::limitPromptRequested);
        const QString before = f.on();

        f.state->setModeSwitch(letter, on);
        QCOMPARE(keyPrompt.count(), answer == Answer::Key || answer == Answer::KeyAfterClose ? 1 : 0);
        QCOMPARE(limitPrompt.count(), answer == Answer::Limit || answer == Answer::LimitAfterClose ? 1 : 0);
        if (answer == Answer::KeyAfterClose || answer == Answer::LimitAfterClose)
            f.state->close();
        bool closes = true;
        if (answer == Answer::Key || answer == Answer::KeyAfterClose)
            closes = f.state->answerKey(typed);
        else if (answer == Answer::Limit || answer == Answer::LimitAfterClose)
            closes = f.state->answerLimit(typed);
        QCOMPARE(closes, promptError.isEmpty());
        QCOMPARE(f.state->promptError(), promptError);

        QStringList written = f.written("^(MODE|QUIT)");
        written.removeAll(QStringLiteral("MODE #sala"));
        QCOMPARE(written, lines);
        QCOMPARE(f.snackTexts(), said);
        // The switches wait for the server.
        QCOMPARE(f.on(), before);
        QVERIFY(f.engine().isConnected());

        // A refused value leaves the prompt open; a cancel clears its reason.
        if (!promptError.isEmpty()) {
            f.state->cancelPrompt();
            QCOMPARE(f.state->promptError(), QString());
        }
    }

    // What the engine stores for key and limit is what it wrote: a removal
    // sends the stored key, and nothing is stored for a line not written.
    void storedKeyAndLimit()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.line(":ana!a@h.example MODE #sala +kl secreto 10");
        QCOMPARE(f.on(), "kl");
        f.state->setModeSwitch("k", false);
        f.state->setModeSwitch("l", false);
        QCOMPARE(f.written("^MODE #sala [+-]"), QStringList({ "MODE #sala -k secreto", "MODE #sala -l" }));
        QCOMPARE(f.record()->key(), std::nullopt);
        QCOMPARE(f.record()->limit(), std::nullopt);
        QCOMPARE(f.on(), "kl"); // until the server's change
        f.line(":ana!a@h.example MODE #sala -kl secreto");
        QCOMPARE(f.on(), "");

        f.state->setModeSwitch("k", true);
        QVERIFY(f.state->answerKey("nueva"));
        QCOMPARE(f.record()->key(), std::optional<QString>("nueva"));
        QVERIFY(!f.state->answerKey("otra clave"));
        QCOMPARE(f.record()->key(), std::optional<QString>("nueva"));
    }

    // Each builder refuses a channel that is not one word and an argument
    // that would break the line or add words of its own: nothing written,
    // nothing stored. The same calls with clean arguments write.
    void hostileInput_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("argument");
        const QString nul = QString(QChar(u'\0'));
        const struct {
            const char* name;
            QString channel;
        } channels[] = {
            { "blank inside", "#sala +o bea" },
            { "two channels", "#sala,#otra" },
            { "CR", "#sala\rQUIT" },
            { "LF", "#sala\nQUIT" },
            { "CRLF", "#sala\r\nQUIT :x" },
            { "NUL", "#sala" + nul },
            { "leading colon", ":#sala" },
            { "empty", "" },
            { "blanks", "   " },
        };
        for (const char* builder : { "requestChannelModes", "toggleChannelMode", "setChannelKey", "setChannelLimit",
                                     "setChannelKey off" })
            for (const auto& c : channels)
                QTest::addRow("%s, channel %s", builder, c.name) << builder << c.channel << QString();
        const struct {
            const char* builder;
            const char* name;
            QString argument;
        } arguments[] = {
            { "toggleChannelMode", "blank inside", "m +o bea" },
            { "toggleChannelMode", "LF", "m\nQUIT" },
            { "toggleChannelMode", "NUL", "m" + nul },
            { "toggleChannelMode", "leading colon", ":m" },
            { "toggleChannelMode", "empty", "" },
            { "setChannelKey", "blank inside", "a b" },
            { "setChannelKey", "blanks around", " a " },
            { "setChannelKey", "comma", "a,b" },
            { "setChannelKey", "CRLF", "a\r\nQUIT" },
            { "setChannelKey", "NUL", "a" + nul },
            { "setChannelKey", "leading colon", ":a" },
        };
        for (const auto& a : arguments)
            QTest::addRow("%s, argument %s", a.builder, a.name) << a.builder << "#sala" << a.argument;
    }
    void hostileInput()
    {
        QFETCH(QString, builder);
        QFETCH(QString, channel);
        QFETCH(QString, argument);
        Opened f;
        QVERIFY(f.setUp(QStringLiteral("#sala"), false));
        f.line(":ana!a@h.example MODE #sala +kl vieja 7");
        IRCService& e = f.engine();
        const QHash<QString, std::function<bool(const QString&, const QString&)>> builders {
            { "requestChannelModes", [&](const QString& c, const QString&) { return e.requestChannelModes(c); } },
            { "toggleChannelMode",
              [&](const QString& c, const QString& a) { return e.toggleChannelMode(c, a.isNull() ? "m" : a, true); } },
            { "setChannelKey",
              [&](const QString& c, const QString& a) { return e.setChannelKey(c, a.isNull() ? "nueva" : a); } },
            { "setChannelKey off", [&](const QString& c, const QString&) { return e.setChannelKey(c, std::nullopt); } },
            { "setChannelLimit", [&](const QString& c, const QString&) { return e.setChannelLimit(c, 25); } },
        };
        const auto send = builders.value(builder);
        QVERIFY(!send(channel, argument));
        QCOMPARE(f.written("^(MODE|QUIT|PRIVMSG|#|m|a|:)"), QStringList {});
        QCOMPARE(f.record()->key(), std::optional<QString>("vieja"));
        QCOMPARE(f.record()->limit(), std::optional<int>(7));
        QVERIFY(e.hasActiveConnection()); // a refusal is no lost link

        QVERIFY(send(QStringLiteral(" #Sala "), QString()));
        QCOMPARE(f.written("^MODE").size(), 1);
    }

    // Through the dialog, a name that is no single channel writes nothing
    // and says so.
    void hostileChannelIsNotSent()
    {
        Opened f;
        QVERIFY(f.setUp(QStringLiteral("#sala +o bea")));
        QCOMPARE(f.snackTexts(), QStringList { kNotSentText }); // the request on opening
        f.snacks->clear();
        f.state->setModeSwitch("m", true);
        f.state->setModeSwitch("k", false);
        f.state->setModeSwitch("l", true);
        QVERIFY(f.state->answerLimit("25"));
        QCOMPARE(f.written("^(MODE|QUIT)"), QStringList {});
        QCOMPARE(f.snackTexts(), QStringList(3, kNotSentText));
    }

    // Without a connection nothing is confirmed, and neither key nor limit
    // is stored (should the record outlive the link).
    void withoutConnectionNothingIsConfirmed()
    {
        Opened f;
        QVERIFY(f.setUp());
        f.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return !f.engine().hasActiveConnection(); }, 5000));
        f.snacks->clear();
        f.state->reload();
        f.state->setModeSwitch("m", true);
        f.state->setModeSwitch("k", true);
        QVERIFY(f.state->answerKey("clave"));
        f.state->setModeSwitch("k", false);
        f.state->setModeSwitch("l", true);
        QVERIFY(f.state->answerLimit("25"));
        f.state->setModeSwitch("l", false);
        QCOMPARE(f.snackTexts(), QStringList(6, kNotSentText));
        const IRCChannel* record = f.record();
        QVERIFY(!record || (!record->key() && !record->limit()));
    }
};

WL_TEST_MAIN(TstChannelModesState)
#include "tst_channel_modes_state.moc"
