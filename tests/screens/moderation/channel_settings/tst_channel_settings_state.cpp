// The channel settings menu without a window: whether it opens, which tiles
// each own prefix (and an IRC operator) gets, what each tile asks of the
// screen, and the MODE line the mode dialog writes: trimmed at its ends,
// kept as typed inside, never broken by typed line breaks, and no "Aplicando
// modos" when nothing was written.

#include "../../chat/chat_area_fixture.h"
#include "providers/connection_state_providers.h"
#include "providers/not_sent_text.h"
#include "screens/moderation/channel_settings/channel_settings_menu_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Connected as "ana", in #sala with beto; `prefix` is ana's own prefix
// there.
struct Channel : ChatAreaFixture {
    bool setUp(const QString& prefix = QStringLiteral("@"))
    {
        if (!connect())
            return false;
        joined(QStringLiteral("#sala"));
        line(":irc.test 353 ana = #sala :" + prefix + "ana beto");
        line(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
        // What joining wrote (the channel's modes) is not the menu's.
        _before = written(kModePattern).size();
        return true;
    }
    QStringList sent() { return written(kModePattern).mid(_before); }
    bool disconnected()
    {
        server.closeConnection();
        return QTest::qWaitFor([this] { return !engine().hasActiveConnection(); }, 5000);
    }
    QStringList receivedModes() const
    {
        QStringList out;
        for (const QString& l : server.texts())
            if (l.startsWith(QStringLiteral("MODE ")))
                out << l;
        return out.mid(_before);
    }
    static inline const QString kModePattern = QStringLiteral("^MODE ");
    qsizetype _before = 0;
};

QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

class TstChannelSettingsState : public QObject {
    Q_OBJECT

private slots:
    // Modes for a half-operator and above ("~" like "&"), else for an IRC
    // operator; the topic for a voice as well.
    void rightsPerPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<bool>("modes");
        QTest::addColumn<bool>("topic");
        QTest::newRow("owner ~") << "~" << false << true << true;
        QTest::newRow("admin &") << "&" << false << true << true;
        QTest::newRow("operator @") << "@" << false << true << true;
        QTest::newRow("half-operator %") << "%" << false << true << true;
        QTest::newRow("voice +") << "+" << false << false << true;
        QTest::newRow("no prefix") << "" << false << false << false;
        QTest::newRow("IRC operator without prefix") << "" << true << true << true;
        QTest::newRow("IRC operator with voice") << "+" << true << true << true;
    }
    void rightsPerPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, ircOperator);
        QFETCH(bool, modes);
        QFETCH(bool, topic);
        Channel f;
        QVERIFY(f.setUp(prefix));
        if (ircOperator)
            f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        ChannelSettingsMenuState menu(*f.scope);
        QVERIFY(menu.open(QStringLiteral("#sala")));
        QCOMPARE(menu.canManageModes(), modes);
        QCOMPARE(menu.canChangeTopic(), topic);

        // A tile the rights do not show does nothing.
        QSignalSpy closes(&menu, &ChannelSettingsMenuState::closeRequested);
        QSignalSpy topicDialogs(&menu, &ChannelSettingsMenuState::topicDialogRequested);
        QSignalSpy modeDialogs(&menu, &ChannelSettingsMenuState::modeDialogRequested);
        menu.choose(ChannelSettingsMenuState::ChangeTopic);
        menu.choose(ChannelSettingsMenuState::ChannelModes);
        QCOMPARE(topicDialogs.size(), topic ? 1 : 0);
        QCOMPARE(modeDialogs.size(), modes ? 1 : 0);
        QCOMPARE(closes.size(), int(topic) + int(modes));
        // Without the mode dialog opened through its tile, "Aplicar" writes
        // nothing.
        if (!modes) {
            QVERIFY(!menu.applyModes(QStringLiteral("+m")));
            QCOMPARE(f.sent(), QStringList());
        }
    }

    // The rights are read when the sheet opens: a prefix given while it is
    // open shows at the next opening.
    void rightsAreReadOnOpening()
    {
        Channel f;
        QVERIFY(f.setUp(QString()));
        ChannelSettingsMenuState menu(*f.scope);
        QVERIFY(menu.open(QStringLiteral("#sala")));
        QVERIFY(!menu.canManageModes());
        f.line(QStringLiteral(":beto!b@h MODE #sala +o ana"));
        QVERIFY(!menu.canManageModes());
        QVERIFY(menu.open(QStringLiteral("#sala")));
        QVERIFY(menu.canManageModes());
    }

    // The channel is found in any letter case and shown as the caller named
    // it; a channel without a conversation, or no own nick, opens nothing
    // and says nothing.
    void opening_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("ownNickKnown");
        QTest::addColumn<bool>("opens");
        QTest::newRow("same case") << "#sala" << true << true;
        QTest::newRow("other case") << "#Sala" << true << true;
        QTest::newRow("unknown channel") << "#otra" << true << false;
        QTest::newRow("no own nick") << "#sala" << false << false;
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("line break after the name") << "#sala\r\nQUIT" << true << false;
        QTest::newRow("two channels") << "#sala,#otra" << true << false;
    }
    void opening()
    {
        QFETCH(QString, channel);
        QFETCH(bool, ownNickKnown);
        QFETCH(bool, opens);
        Channel f;
        QVERIFY(f.setUp());
        if (!ownNickKnown)
            f.scope->read(currentNicknameProvider).set(std::nullopt);
        ChannelSettingsMenuState menu(*f.scope);
        QSignalSpy opened(&menu, &ChannelSettingsMenuState::opened);
        QSignalSpy snacks(&menu, &ChannelSettingsMenuState::snackBarRequested);
        QCOMPARE(menu.open(channel), opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(menu.channel(), opens ? channel : QString());
    }

    // Every tile closes the sheet and asks for its follow-up with the
    // channel as passed; the gift goes to the whole channel ("").
    void tiles_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("asked");
        QTest::newRow("topic") << int(ChannelSettingsMenuState::ChangeTopic) << "topic #Sala";
        QTest::newRow("modes") << int(ChannelSettingsMenuState::ChannelModes) << "modes #Sala";
        QTest::newRow("clear history") << int(ChannelSettingsMenuState::ClearHistory) << "clear #Sala";
        QTest::newRow("gift") << int(ChannelSettingsMenuState::SendGift) << "gift ";
    }
    void tiles()
    {
        QFETCH(int, tile);
        QFETCH(QString, asked);
        Channel f;
        QVERIFY(f.setUp());
        ChannelSettingsMenuState menu(*f.scope);
        QVERIFY(menu.open(QStringLiteral("#Sala")));
        QStringList heard;
        connect(&menu, &ChannelSettingsMenuState::topicDialogRequested, [&](const QString& c) { heard << "topic " + c; });
        connect(&menu, &ChannelSettingsMenuState::modeDialogRequested, [&](const QString& c) { heard << "modes " + c; });
        connect(&menu, &ChannelSettingsMenuState::clearChannelHistoryRequested,
                [&](const QString& c) { heard << "clear " + c; });
        connect(&menu, &ChannelSettingsMenuState::giftPickerRequested, [&](const QString& n) { heard << "gift " + n; });
        connect(&menu, &ChannelSettingsMenuState::closeRequested, [&] { heard << "close"; });
        menu.choose(tile);
        QCOMPARE(heard.size(), 2);
        QVERIFY(heard.contains("close"));
        QVERIFY(heard.contains(asked));
        QCOMPARE(f.sent(), QStringList());
    }

    // "Aplicar": the text trimmed at its ends and otherwise as typed; blanks
    // only do nothing and keep the dialog open; text that would break the
    // line writes nothing, keeps the dialog open with the text and says
    // why, with no "Aplicando modos".
    void applyModes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        const QStringList none;
        QTest::newRow("blanks around") << "  +m  " << QStringList { "MODE #sala +m" } << "";
        QTest::newRow("several words") << "+n +t" << QStringList { "MODE #sala +n +t" } << "";
        QTest::newRow("inner blanks kept") << "+kl  clave 25" << QStringList { "MODE #sala +kl  clave 25" } << "";
        QTest::newRow("empty") << "" << none << "";
        QTest::newRow("blanks only") << " \t  " << none << "";
        QTest::newRow("CR inside") << "+m\rQUIT" << none << kNotSentText;
        QTest::newRow("LF inside") << "+m\nQUIT :adiós" << none << kNotSentText;
        QTest::newRow("CRLF inside") << "+m\r\nPRIVMSG #sala :hola" << none << kNotSentText;
        QTest::newRow("NUL inside") << QStringLiteral("+m") + QChar(u'\0') + "x" << none << kNotSentText;
        QTest::newRow("leading colon") << ":+m" << none << kNotSentText;
    }
    void applyModes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        Channel f;
        QVERIFY(f.setUp());
        ChannelSettingsMenuState menu(*f.scope);
        QVERIFY(menu.open(QStringLiteral("#Sala")));
        menu.choose(ChannelSettingsMenuState::ChannelModes);
        QCOMPARE(menu.modeChannel(), QStringLiteral("#Sala"));
        QSignalSpy snacks(&menu, &ChannelSettingsMenuState::snackBarRequested);
        QSignalSpy closes(&menu, &ChannelSettingsMenuState::modeDialogCloseRequested);
        const bool written = !lines.isEmpty();
        QCOMPARE(menu.applyModes(text), written);
        QCOMPARE(f.sent(), lines);
        QCOMPARE(closes.size(), written ? 1 : 0);
        QCOMPARE(menu.modeError(), error);
        QCOMPARE(snackTexts(snacks),
                 written ? QStringList { "Aplicando modos: " + text.trimmed() + "..." } : QStringList {});
        if (written)
            QCOMPARE(snacks.at(0).at(1).toInt(), ChannelSettingsMenuState::kSnackMs);
    }

    // Without a connection nothing leaves and nothing says it did: the
    // dialog stays open with the not-sent text; once written again, the
    // text goes.
    void notSentWithoutConnection()
    {
        Channel f;
        QVERIFY(f.setUp());
        ChannelSettingsMenuState menu(*f.scope);
        QVERIFY(menu.open(QStringLiteral("#sala")));
        menu.choose(ChannelSettingsMenuState::ChannelModes);
        QVERIFY(f.disconnected());
        QSignalSpy snacks(&menu, &ChannelSettingsMenuState::snackBarRequested);
        QSignalSpy closes(&menu, &ChannelSettingsMenuState::modeDialogCloseRequested);
        QVERIFY(!menu.applyModes(QStringLiteral("+m")));
        QCOMPARE(menu.modeError(), kNotSentText);
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(closes.size(), 0);
        QTest::qWait(50);
        QCOMPARE(f.receivedModes(), QStringList());
    }
};

WL_TEST_MAIN(TstChannelSettingsState)
#include "tst_channel_settings_state.moc"
