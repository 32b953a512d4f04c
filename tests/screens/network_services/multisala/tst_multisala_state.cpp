// The multi-room dialog without a window: the generated room name, the key
// rule and the drawn key, the lines a creation writes and their order, no
// success for lines that did not go out, the network search (its filter,
// the answer it takes, its time-out, a close while it runs, a very large
// answer), adding by hand, and the invitation controls.

#include "../../chat/chat_area_fixture.h"
#include "providers/not_sent_text.h"
#include "screens/network_services/multisala/multisala_dialog_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// ana in "#sala" with Beto, carla and Dario; the dialog's state made on its
// scope, each join it asks for done at once by the engine, as the chat
// screen does.
struct Dialog : ChatAreaFixture {
    // The spy and the tester below watch this object. They are declared after it and so destroyed
    // before it, and the scope in the base class outlives all three.
    std::unique_ptr<MultisalaDialogState> state;
    std::unique_ptr<QSignalSpy> snacks;
    std::unique_ptr<QAbstractItemModelTester> resultsTester;
    QStringList joins;

    // Must be called before anything else, as the pointers are empty until then. With false there
    // is no connection and no channel: the own nick is set by hand, and lines the dialog tries to
    // write do not go out.
    bool setUp(bool connected = true)
    {
        if (connected) {
            if (!connect())
                return false;
            joined(QStringLiteral("#sala"));
            // The own nick and the prefixes @ and + are in the answer on purpose: the dialog's
            // member list must show neither.
            line(QStringLiteral(":irc.test 353 ana = #sala :@ana @Beto +carla Dario"));
            line(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
        } else {
            scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        }
        state = std::make_unique<MultisalaDialogState>(*scope);
        snacks = std::make_unique<QSignalSpy>(state.get(), &MultisalaDialogState::snackBarRequested);
        // Checks the results model each time it changes and reports a broken row count or index as
        // a failure of the running test.
        resultsTester = std::make_unique<QAbstractItemModelTester>(
            state->results(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The state is also the receiver, so the connection ends with it. The call is direct: the
        // JOIN is written before create() goes on to modes and invitations.
        QObject::connect(state.get(), &MultisalaDialogState::joinChannelRequested, state.get(),
                         [this](const QString& name) {
                             // Kept as the dialog sent it, before the engine adds a # or lowers
                             // the case.
                             joins << name;
                             engine().joinChannel(name);
                         });
        return true;
    }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *snacks)
            out << args.at(0).toString();
        return out;
    }
    // Goes through the model's role, as a view would, so the order is that of the rows drawn.
    static QStringList nicks(const MultisalaNickModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row).data(MultisalaNickModel::NickRole).toString();
        return out;
    }
    // One user of a WHO answer.
    void who(const QString& nick, const QString& realname = QStringLiteral("Alguien"),
             const QString& channel = QStringLiteral("*"))
    {
        // Numeric 352 is one row of a WHO answer; the last parameter holds a hop count and then
        // the real name. The three values go in with one arg() call, so a percent sign inside one
        // is not replaced again.
        line(QStringLiteral(":irc.test 352 ana %1 u h.example irc.test %2 H :0 %3").arg(channel, nick, realname));
    }
    // Numeric 315 ends the answer and repeats the mask asked for, which lets a listener tell one
    // WHO from another.
    void whoEnd(const QString& mask) { line(QStringLiteral(":irc.test 315 ana %1 :End of /WHO list.").arg(mask)); }
};

QList<WhoEntry> entries(const QStringList& nicks)
{
    QList<WhoEntry> out;
    for (const QString& nick : nicks) {
        WhoEntry entry;
        entry.nick = nick;
        // The blanks at both ends are there to be trimmed: "  Zoe Real  " must come out as "Zoe
        // Real".
        entry.realname = QStringLiteral("  ") + nick + QStringLiteral(" Real  ");
        out.append(entry);
    }
    return out;
}

} // namespace

class TstMultisalaState : public QObject {
    Q_OBJECT

private slots:
    void roomName_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<QString>("expected");
        // The number is the time modulo 10000: 1700000001234 leaves 1234. The nick is lowered on
        // the way.
        QTest::newRow("own nick lowered") << "Ana_X" << qint64(1'700'000'001'234) << "#sala-ana_x-1234";
        // Here the remainder is 0007, written as a plain number, so the name ends in 7.
        QTest::newRow("no leading zeros") << "ana" << qint64(1'700'000'000'007) << "#sala-ana-7";
        QTest::newRow("no own nick") << "" << qint64(1'700'000'009'999) << "#sala--9999";
    }
    void roomName()
    {
        QFETCH(QString, own);
        QFETCH(qint64, nowMs);
        QFETCH(QString, expected);
        QCOMPARE(MultisalaDialogState::_generateRoomName(own, nowMs), expected);
    }

    // The name the dialog opens with follows the own nick and the clock;
    // without an own nick there are two dashes.
    void openedRoomName()
    {
        Dialog f;
        QVERIFY(f.setUp(false));
        // The clock is set after the state was made, which shows that the name is worked out in
        // open() and not in the constructor.
        f.clock.setNowMs(1'700'000'004'321);
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        QCOMPARE(f.state->roomName(), "#sala-ana-4321");
        f.scope->read(currentNicknameProvider).set(std::nullopt);
        // Opening the same state again makes a fresh name, so the nick that has gone leaves an
        // empty place between the dashes.
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        QCOMPARE(f.state->roomName(), "#sala--4321");
    }

    void keyRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        // Empty is valid because it means that no key was typed; for a private room create() then
        // draws one.
        QTest::newRow("empty") << "" << true;
        // This row and the next mark the limit from both sides: 32 characters pass, 33 do not.
        QTest::newRow("32 characters") << QString(32, u'k') << true;
        QTest::newRow("33 characters") << QString(33, u'k') << false;
        // In a JOIN the comma separates several keys, so this would be read as two.
        QTest::newRow("comma") << "cla,ve" << false;
        // A space ends a parameter, so the key would be cut after "cla".
        QTest::newRow("inner space") << "cla ve" << false;
        QTest::newRow("inner tab") << "cla\tve" << false;
        // A colon at the start of a parameter marks the last one and would not count as part of
        // the key.
        QTest::newRow("leading colon") << ":clave" << false;
        // A line break ends an IRC line, so what follows it would be read as a command of its own.
        QTest::newRow("line break") << "clave\r\nQUIT" << false;
        QTest::newRow("symbols") << "Kx9#!*" << true;
    }
    void keyRule()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(MultisalaDialogState::_isValidKey(key), valid);
    }

    void drawnKey()
    {
        const QString alphabet = MultisalaDialogState::kKeyAlphabet;
        // Letters in both cases and digits make 62; without the five below 57 remain. The set next
        // to it shows that no character is listed twice, which would favour it in the draw.
        QCOMPARE(alphabet.size(), 57);
        QCOMPARE(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 57);
        // These five are easily mistaken for one another when a key is read aloud or copied by
        // hand.
        for (const QChar c : QStringLiteral("lIO01"))
            QVERIFY(!alphabet.contains(c));
        QSet<QString> keys;
        QSet<QChar> used;
        // 200 keys of 8 give 1600 characters, about 28 for each of the 57. A missing character or
        // a repeated key is then so unlikely by chance that the two checks after the loop can be
        // strict.
        for (int i = 0; i < 200; ++i) {
            const QString key = MultisalaDialogState::_drawKey();
            QCOMPARE(key.size(), 8);
            for (const QChar c : key) {
                QVERIFY2(alphabet.contains(c), qPrintable(key));
                used.insert(c);
            }
            keys.insert(key);
        }
        // Independent draws: no repeats and the whole alphabet in use.
        QCOMPARE(keys.size(), 200);
        QCOMPARE(used.size(), 57);
    }

    void opening_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("members");
        // The members come without the own nick and without their prefixes.
        QTest::newRow("as listed") << "#sala" << true << QStringList { "Beto", "carla", "Dario" };
        QTest::newRow("other case") << "#SALA" << true << QStringList { "Beto", "carla", "Dario" };
        // The channel need not be known: the dialog opens with no members, and people can still be
        // added by hand.
        QTest::newRow("unknown channel") << "#otra" << true << QStringList {};
        // A nick is not a channel name, so the dialog stays shut and the snack bar says why.
        QTest::newRow("private conversation") << "Beto" << false << QStringList {};
        QTest::newRow("none") << "" << false << QStringList {};
    }
    void opening()
    {
        QFETCH(QString, channel);
        QFETCH(bool, opens);
        QFETCH(QStringList, members);
        Dialog f;
        QVERIFY(f.setUp());
        QCOMPARE(f.state->open(channel), opens);
        QCOMPARE(f.snackTexts(), opens ? QStringList() : QStringList { MultisalaDialogState::kNotInChannelText });
        // A dialog that did not open has no further state worth comparing.
        if (!opens)
            return;
        QCOMPARE(Dialog::nicks(f.state->members()), members);
        QCOMPARE(f.state->memberCountText(), QStringLiteral("En este canal: %1").arg(members.size()));
        QCOMPARE(f.state->selectedCountText(), "0 invitados seleccionados");
        QVERIFY(f.state->privateRoom());
        QVERIFY(f.state->keyHidden());
        // The room already has its generated name, so what is lacking here is somebody to invite.
        QVERIFY(!f.state->canCreate());
        // A snapshot: later joins do not follow.
        f.line(QStringLiteral(":Eva!e@h JOIN #sala"));
        // Eva is in the channel by now but not in the list, so rows do not move while the user
        // ticks them.
        QCOMPARE(Dialog::nicks(f.state->members()), members);
    }

    // The check boxes, "Todos del canal" / "Ninguno del canal", the tags,
    // the title's count and whether "Crear sala" is enabled.
    void invitations()
    {
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));

        f.state->setMemberChecked(QStringLiteral("carla"), true);
        // One invitee is enough, since opening the dialog filled in the room name.
        QVERIFY(f.state->canCreate());
        // One takes the singular; zero, checked further down, takes the plural.
        QCOMPARE(f.state->selectedCountText(), "1 invitado seleccionado");
        QCOMPARE(f.state->membersToggleText(), "Todos del canal");
        f.state->setSearchText(QStringLiteral("  Zoe "));
        f.state->addManualNick();
        // A nick that was accepted empties the field, ready for the next one.
        QCOMPARE(f.state->searchText(), QString());

        f.state->toggleAllMembers();
        // The order is that of choosing. carla and Zoe were in already and keep their places; Beto
        // and Dario, the members still missing, are added at the end.
        QCOMPARE(f.state->selectedNicks(), (QStringList { "carla", "Zoe", "Beto", "Dario" }));
        QCOMPARE(f.state->membersToggleText(), "Ninguno del canal");
        QCOMPARE(Dialog::nicks(f.state->tags()), f.state->selectedNicks());
        const auto tagNetwork = [&](int row) {
            return f.state->tags()->index(row).data(MultisalaNickModel::NetworkRole).toBool();
        };
        // Row 0 is carla, a member of the channel, and row 1 is Zoe, typed by hand and so marked
        // as coming from the network.
        QVERIFY(!tagNetwork(0));
        QVERIFY(tagNetwork(1));
        // Row 0 of the members is Beto, who was selected by the button and not by his own check
        // box, so the boxes must follow it.
        QVERIFY(f.state->members()->index(0).data(MultisalaNickModel::SelectedRole).toBool());

        // "Ninguno del canal" leaves the network nicks.
        f.state->toggleAllMembers();
        QCOMPARE(f.state->selectedNicks(), QStringList { "Zoe" });
        QCOMPARE(f.state->membersToggleText(), "Todos del canal");
        QVERIFY(!f.state->members()->index(0).data(MultisalaNickModel::SelectedRole).toBool());

        f.state->removeTag(QStringLiteral("Zoe"));
        // Removing the tag must drop the network mark along with the selection, or the nick would
        // still count as a network one.
        QVERIFY(!f.state->isNetworkNick(QStringLiteral("Zoe")));
        QVERIFY(!f.state->canCreate());
        QCOMPARE(f.state->selectedCountText(), "0 invitados seleccionados");

        // Deselecting the last one disables "Crear sala" again.
        f.state->setMemberChecked(QStringLiteral("Dario"), true);
        QVERIFY(f.state->canCreate());
        f.state->setMemberChecked(QStringLiteral("Dario"), false);
        QVERIFY(!f.state->canCreate());
        // create() applies the rule itself and does not rely on the button being disabled; the
        // next check shows that it wrote nothing.
        QVERIFY(!f.state->create());
        QCOMPARE(f.written(QStringLiteral("^(JOIN|MODE|INVITE) ")), QStringList());
    }

    void manualAdd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("network nick, trimmed") << " Zoe " << QStringList { "Zoe" } << QStringList {} << "";
        // The own nick is recognised in any case. The field keeps what was typed after a refusal,
        // so it can be corrected.
        QTest::newRow("own nick, other case") << "ANA" << QStringList {} << QStringList { "Ese eres tú" } << "ANA";
        // Blanks alone are ignored without a message, and the field is left untouched.
        QTest::newRow("blank") << "   " << QStringList {} << QStringList {} << "   ";
        // A space would split the nick into two parameters of the INVITE, so the whole entry is
        // refused and not just the second word.
        QTest::newRow("two words") << "Zoe QUIT" << QStringList {}
                                   << QStringList { MultisalaDialogState::kInvalidNickText } << "Zoe QUIT";
        QTest::newRow("comma") << "Zoe,Eva" << QStringList {}
                               << QStringList { MultisalaDialogState::kInvalidNickText } << "Zoe,Eva";
    }
    void manualAdd()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, snacks);
        QFETCH(QString, fieldAfter);
        Dialog f;
        // Adding by hand sends nothing, so it works without a connection; the invitations are
        // written in create().
        QVERIFY(f.setUp(false));
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(typed);
        f.state->addManualNick();
        QCOMPARE(f.state->selectedNicks(), selected);
        QCOMPARE(f.snackTexts(), snacks);
        QCOMPARE(f.state->searchText(), fieldAfter);
        // Runs for the accepted nick alone, as the selection is empty in the other rows.
        for (const QString& nick : selected)
            QVERIFY(f.state->isNetworkNick(nick));
    }

    // The same letters in the same case are added once; another case is
    // another nick as typed.
    void manualAddTwice()
    {
        Dialog f;
        QVERIFY(f.setUp(false));
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        for (const char* typed : { "Zoe", "Zoe", "zoe" }) {
            f.state->setSearchText(QString::fromLatin1(typed));
            f.state->addManualNick();
        }
        // This comparison is exact, unlike the one with the own nick, which ignores case.
        QCOMPARE(f.state->selectedNicks(), (QStringList { "Zoe", "zoe" }));
    }

    void createLines_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("privateRoom");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("snack");
        // The JOIN comes first because modes and invitations need someone in the room. Then come
        // the key, the secret mode and the invitations in the order of choosing. The blanks around
        // the key are trimmed, and the snack bar keeps the room's capital letter.
        QTest::newRow("private with key")
            << "#Charla" << true << " s3creto "
            << QStringList { "JOIN #charla", "MODE #charla +k s3creto", "MODE #charla +s", "INVITE Dario #charla",
                             "INVITE Zoe #charla", "INVITE Beto #charla" }
            << "Multisala #Charla creada (privada). Clave: s3creto";
        // A public room gets no MODE line at all, and its message has no key.
        QTest::newRow("public")
            << "#charla" << false << ""
            << QStringList { "JOIN #charla", "INVITE Dario #charla", "INVITE Zoe #charla", "INVITE Beto #charla" }
            << "Multisala #charla creada (pública)";
        // The lines get the # and lower case, while the snack bar shows the typed name with its
        // blanks trimmed.
        QTest::newRow("name without #")
            << "  Charla  " << false << ""
            << QStringList { "JOIN #charla", "INVITE Dario #charla", "INVITE Zoe #charla", "INVITE Beto #charla" }
            << "Multisala Charla creada (pública)";
    }
    void createLines()
    {
        QFETCH(QString, room);
        QFETCH(bool, privateRoom);
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        QFETCH(QString, snack);
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setRoomName(room);
        f.state->setPrivateRoom(privateRoom);
        f.state->setKey(key);
        // A member, a typed nick and another member are chosen in turn, so grouping the
        // invitations by kind or sorting them would fail: the expected order is Dario, Zoe, Beto.
        f.state->setMemberChecked(QStringLiteral("Dario"), true);
        f.state->setSearchText(QStringLiteral("Zoe"));
        f.state->addManualNick();
        f.state->setMemberChecked(QStringLiteral("Beto"), true);

        QVERIFY(f.state->create());
        // The join request carries the name as typed, trimmed but without an added #.
        QCOMPARE(f.joins, QStringList { room.trimmed() });
        QCOMPARE(f.written(QStringLiteral("^(JOIN|MODE|INVITE) ")), lines);
        QCOMPARE(f.snackTexts(), QStringList { snack });
        // The second argument of the signal is how long the message stays.
        QCOMPARE(f.snacks->first().at(1).toInt(), MultisalaDialogState::kCreatedSnackMs);
        if (privateRoom) {
            const IRCChannel* record = f.engine().channel(QStringLiteral("#charla"));
            QVERIFY(record);
            // Stored without the blanks, so the record agrees with the key that was sent.
            QCOMPARE(record->key(), std::optional<QString>(key.trimmed()));
        }
    }

    // A private room with an empty key gets a drawn one, sent and shown.
    void createDrawsKey()
    {
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setRoomName(QStringLiteral("#charla"));
        f.state->setMemberChecked(QStringLiteral("Beto"), true);
        // No key was typed and the room is private from the start, which is the case where one is
        // drawn.
        QVERIFY(f.state->create());
        const QStringList modes = f.written(QStringLiteral("^MODE #charla \\+k "));
        QCOMPARE(modes.size(), 1);
        // Whatever follows the fixed start of the line is the key.
        const QString key = modes.first().mid(QStringLiteral("MODE #charla +k ").size());
        // Spells out the 57 characters without using the constant, so a changed alphabet fails
        // here as well.
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-km-zA-HJ-NP-Z2-9]{8}$")).match(key).hasMatch(), qPrintable(key));
        // Must be the very key that was sent: a second draw for the message would leave the
        // invitees with one that does not open the room.
        QCOMPARE(f.snackTexts(), QStringList { "Multisala #charla creada (privada). Clave: " + key });
    }

    // What keeps the dialog open, with nothing written: an empty name
    // (silently), a bad key in either mode, a name of several words.
    void createRefused_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("privateRoom");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("snacks");
        const QStringList badKey { MultisalaDialogState::kInvalidKeyText };
        const QStringList badRoom { MultisalaDialogState::kInvalidRoomText };
        QTest::newRow("empty name") << "   " << true << "" << QStringList {};
        QTest::newRow("33-character key") << "#charla" << true << QString(33, u'k') << badKey;
        QTest::newRow("key with comma") << "#charla" << true << "a,b" << badKey;
        // A public room would not send the key, yet it is checked all the same, so a bad one keeps
        // the dialog open in both modes.
        QTest::newRow("key kept for a public room") << "#charla" << false << "a b" << badKey;
        // A space would end the channel name and turn the rest into another parameter of the JOIN.
        QTest::newRow("name of two words") << "#charla QUIT" << false << "" << badRoom;
        // A JOIN takes several channels separated by commas, so this would enter two rooms.
        QTest::newRow("name with comma") << "#charla,#otra" << false << "" << badRoom;
    }
    void createRefused()
    {
        QFETCH(QString, room);
        QFETCH(bool, privateRoom);
        QFETCH(QString, key);
        QFETCH(QStringList, snacks);
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setRoomName(room);
        f.state->setPrivateRoom(privateRoom);
        f.state->setKey(key);
        // With somebody chosen, the refusal can only come from the name or the key.
        f.state->setMemberChecked(QStringLiteral("Beto"), true);
        QVERIFY(!f.state->create());
        QCOMPARE(f.snackTexts(), snacks);
        // Refused before the join is even asked for, so no half-made room is left behind.
        QCOMPARE(f.joins, QStringList());
        QCOMPARE(f.written(QStringLiteral("^(JOIN|MODE|INVITE) ")), QStringList());
    }

    // Without a connection nothing goes out: no success is claimed.
    void createNotSent()
    {
        Dialog f;
        QVERIFY(f.setUp(false));
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(QStringLiteral("Zoe"));
        f.state->addManualNick();
        // True although nothing was sent: the return value tells that the input was accepted, and
        // the snack bar tells what became of the lines.
        QVERIFY(f.state->create());
        QCOMPARE(f.snackTexts(), QStringList { kNotSentText });
    }

    void searchFilter_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("expected");
        // The query may stand anywhere in the nick, as in Azoe, and the order ignores case: azoe,
        // zoea, zoeb.
        QTest::newRow("any case, sorted") << QStringList { "zoeB", "ZOEa", "Beto", "Azoe" } << "zoe" << QStringList {}
                                          << QStringList { "Azoe", "ZOEa", "zoeB" };
        // The own nick is dropped in any case but as a whole nick, so Anabel stays although it
        // begins with it.
        QTest::newRow("without oneself") << QStringList { "ANA", "Anabel" } << "ana" << QStringList {}
                                         << QStringList { "Anabel" };
        // Selected nicks are compared exactly: Zoe is dropped, while zoe2 stays although ZOE2 is
        // selected.
        QTest::newRow("without the selected, as received")
            << QStringList { "Zoe", "zoe2" } << "zoe" << QStringList { "Zoe", "ZOE2" } << QStringList { "zoe2" };
        // Nicks are trimmed and compared without case here, and the spelling that came first is
        // kept.
        QTest::newRow("each nick once") << QStringList { "Zoe", "ZOE", " zoe " } << "zoe" << QStringList {}
                                        << QStringList { "Zoe" };
        // Each of the last three contains "zo" or a broken form of it, but a comma, a space or a
        // leading colon cannot be part of a nick.
        QTest::newRow("blank and broken nicks") << QStringList { "", "  ", "zo,e", "zo e", ":zoe" } << "zo"
                                                << QStringList {} << QStringList {};
        QTest::newRow("no match") << QStringList { "Beto", "Carla" } << "zoe" << QStringList {} << QStringList {};
        QStringList many;
        QStringList first30;
        // Received from u99 down to u00. Cutting to 30 before sorting would give u70 to u99
        // instead of the expected u00 to u29. The two digits make text order and number order
        // agree.
        for (int i = 99; i >= 0; --i)
            many << QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < 30; ++i)
            first30 << QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("at most 30, the first ones") << many << "u" << QStringList {} << first30;
    }
    void searchFilter()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, query);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, expected);
        // The filter is a static function of its arguments, so these cases need neither a
        // connection nor a dialog.
        const QList<MultisalaNickModel::Row> rows = MultisalaDialogState::_filterWhoEntries(
            entries(answer), query, QStringLiteral("ana"), QSet<QString>(selected.begin(), selected.end()));
        QStringList got;
        for (const MultisalaNickModel::Row& row : rows) {
            got << row.nick;
            QCOMPARE(row.detail, row.nick.trimmed() + QStringLiteral(" Real"));
        }
        QCOMPARE(got, expected);
    }

    // The search takes the answer whose end names "0"; another WHO that
    // ends first passes by. A result row invites and uninvites.
    void searchTakesItsOwnAnswer()
    {
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        // The blanks and capitals must not matter: this has to find both Zoe and azot.
        f.state->setSearchText(QStringLiteral(" ZO "));
        f.state->searchNetwork();
        QVERIFY(f.state->searching());
        // The typed text is not sent. The server is asked for everyone, and the query is applied
        // to the answer here.
        QCOMPARE(f.written(QStringLiteral("^WHO ")), QStringList { "WHO 0" });
        // A second press while it runs sends nothing more.
        f.state->searchNetwork();
        QCOMPARE(f.written(QStringLiteral("^WHO ")), QStringList { "WHO 0" });

        // Zorro would match the query, so taking the answer of this other WHO would show at once.
        f.who(QStringLiteral("Zorro"), QStringLiteral("del canal"), QStringLiteral("#sala"));
        f.whoEnd(QStringLiteral("#sala"));
        QVERIFY(f.state->searching());
        QCOMPARE(f.state->results()->rowCount(), 0);

        f.who(QStringLiteral("Zoe"), QStringLiteral("  Zoe Pérez  "));
        f.who(QStringLiteral("Beto"));
        f.who(QStringLiteral("azot"), QString());
        f.whoEnd(QStringLiteral("0"));
        QVERIFY(!f.state->searching());
        // Beto does not match, azot matches in the middle and sorts before Zoe, and Zorro from the
        // other answer is absent.
        QCOMPARE(Dialog::nicks(f.state->results()), (QStringList { "azot", "Zoe" }));
        QCOMPARE(f.state->results()->index(1).data(MultisalaNickModel::DetailRole).toString(), "Zoe Pérez");
        // An empty real name is allowed and leaves the detail empty.
        QCOMPARE(f.state->results()->index(0).data(MultisalaNickModel::DetailRole).toString(), QString());

        f.state->toggleResult(QStringLiteral("Zoe"));
        // The row stays in its place when selected. Leaving out selected nicks happens when an
        // answer is filtered, not afterwards.
        QVERIFY(f.state->results()->index(1).data(MultisalaNickModel::SelectedRole).toBool());
        QVERIFY(f.state->isNetworkNick(QStringLiteral("Zoe")));
        f.state->toggleResult(QStringLiteral("Zoe"));
        QVERIFY(!f.state->results()->index(1).data(MultisalaNickModel::SelectedRole).toBool());
        QVERIFY(!f.state->isNetworkNick(QStringLiteral("Zoe")));

        // The listener went with its answer: a later "WHO 0" changes nothing.
        f.who(QStringLiteral("Zoila"));
        f.whoEnd(QStringLiteral("0"));
        // Zoila would match too, so a listener still in place would have added a third row.
        QCOMPARE(Dialog::nicks(f.state->results()), (QStringList { "azot", "Zoe" }));
        QCOMPARE(f.snackTexts(), QStringList());
    }

    void searchTimesOut()
    {
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(QStringLiteral("zoe"));
        f.state->searchNetwork();
        // One millisecond short of the limit the search must still be running; the next single
        // step ends it.
        f.clock.advance(MultisalaDialogState::kSearchTimeoutMs - 1);
        QVERIFY(f.state->searching());
        QCOMPARE(f.snackTexts(), QStringList());
        f.clock.advance(1);
        QVERIFY(!f.state->searching());
        QCOMPARE(f.snackTexts(), QStringList { MultisalaDialogState::kNoAnswerText });
        // The answer that comes too late changes nothing.
        f.who(QStringLiteral("Zoe"));
        f.whoEnd(QStringLiteral("0"));
        QCOMPARE(f.state->results()->rowCount(), 0);

        // The user may search again; the earlier timer is not this search's.
        f.state->searchNetwork();
        // The time-out left the typed text in the field, so the search can be repeated without
        // entering it again.
        QVERIFY(f.state->searching());
        f.who(QStringLiteral("Zoe"));
        f.whoEnd(QStringLiteral("0"));
        QCOMPARE(Dialog::nicks(f.state->results()), QStringList { "Zoe" });
        f.clock.advance(MultisalaDialogState::kSearchTimeoutMs);
        // The one message is that of the first search: a timer still running after its answer had
        // come would have added a second.
        QCOMPARE(f.snackTexts().size(), 1);
        QCOMPARE(Dialog::nicks(f.state->results()), QStringList { "Zoe" });
    }

    // Closed while searching (or gone): the answer and the time-out that
    // come after change nothing and show nothing.
    void closedWhileSearching_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }
    void closedWhileSearching()
    {
        QFETCH(bool, destroyed);
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(QStringLiteral("zoe"));
        f.state->searchNetwork();
        if (destroyed) {
            // The spy and the tester watch the state and its model, so they go before it.
            f.snacks.reset();
            f.resultsTester.reset();
            f.state.reset();
        } else {
            f.state->close();
            QVERIFY(!f.state->searching());
        }
        // The state may be gone by now, so a listener or timer it had left behind would be called
        // on a destroyed object.
        f.who(QStringLiteral("Zoe"));
        f.whoEnd(QStringLiteral("0"));
        f.clock.advance(MultisalaDialogState::kSearchTimeoutMs);
        // Nothing is left to ask; getting through the answer and the time-out is the result.
        if (destroyed)
            return;
        QCOMPARE(f.state->results()->rowCount(), 0);
        QCOMPARE(f.snackTexts(), QStringList());
    }

    // Without a connection the search ends at once instead of waiting 8 s.
    void searchNotSent()
    {
        Dialog f;
        QVERIFY(f.setUp(false));
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(QStringLiteral("zoe"));
        f.state->searchNetwork();
        // Failing to write the WHO ends the search, so the button does not stay blocked and a new
        // attempt is possible.
        QVERIFY(!f.state->searching());
        QCOMPARE(f.snackTexts(), QStringList { kNotSentText });
    }

    // A whole network's answer: one reset of the results, no row by row.
    void largeAnswer()
    {
        Dialog f;
        QVERIFY(f.setUp());
        QVERIFY(f.state->open(QStringLiteral("#sala")));
        f.state->setSearchText(QStringLiteral("usuario1"));
        f.state->searchNetwork();
        // The spies start after the search has begun, so a reset made while starting it is not
        // counted.
        QSignalSpy resets(f.state->results(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(f.state->results(), &QAbstractItemModel::rowsInserted);
        // Sent from the highest number down, so the order expected below cannot come from the
        // order of arrival.
        for (int i = 2999; i >= 0; --i)
            f.who(QStringLiteral("Usuario%1").arg(i), QStringLiteral("Persona %1").arg(i));
        QElapsedTimer timer;
        // Started after the rows were fed in, so it measures the end of the answer alone:
        // filtering, sorting and the reset.
        timer.start();
        f.whoEnd(QStringLiteral("0"));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        const QStringList got = Dialog::nicks(f.state->results());
        // The query matches 1, 10 to 19, 100 to 199 and 1000 to 1999, which is 1111 nicks, so the
        // cut does take effect.
        QCOMPARE(got.size(), MultisalaDialogState::kMaxResults);
        QCOMPARE(got.first(), "Usuario1");
        // The order is that of text and not of numbers, so 10 comes directly after 1.
        QCOMPARE(got.at(1), "Usuario10");
        QStringList sorted = got;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        QCOMPARE(got, sorted);
    }
};

WL_TEST_GUILESS_MAIN(TstMultisalaState)
#include "tst_multisala_state.moc"
