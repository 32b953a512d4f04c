// The moderation templates without a window: the four texts for a channel,
// the channel put in as given, choosing a row, and the composer taking the
// chosen text in place of whatever it held, caret at the end, focused,
// nothing sent.

#include "../../chat/chat_fixture.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/network_services/templates/moderation_templates_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TstModerationTemplatesState : public QObject {
    Q_OBJECT

private slots:
    // The expected wording is written out in full here; the other tests below compare with
    // _templatesFor() and rely on this table to pin the words themselves.
    void texts_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        // The sign, the selector that asks for its emoji form, and a blank. In a QString that is
        // three UTF-16 units, with the selector at index 1.
        const QString warn = QString::fromUtf8("\u26A0\uFE0F ");
        // "+" binds tighter than "<<", so the prefix and the sentence are joined first and fill
        // one cell.
        QTest::newRow("rules") << "#Sala" << 0 << "Aviso normas básicas"
                               << warn
                + "Recordamos que en #Sala están prohibidos los insultos, el spam y el contenido NSFW. Por favor, "
                  "respetad las normas para mantener un buen ambiente.";
        QTest::newRow("warning") << "#Sala" << 1 << "Advertencia a usuario"
                                 << warn
                + "Esta es una advertencia pública. Si se repiten las conductas que van contra las normas de #Sala "
                  "podremos tomar medidas (mute/ban).";
        // The one template without the warning sign. Its globe lies beyond U+FFFF and takes two
        // UTF-16 units, so the check of the selector in texts() passes it by.
        QTest::newRow("spanish") << "#Sala" << 2 << "Solo español"
                                 << QString::fromUtf8("\U0001F310 Por favor, usad español en #Sala para que todos "
                                                      "podamos seguir la conversación.");
        QTest::newRow("caps") << "#Sala" << 3 << "No mayúsculas / flood"
                              << warn
                + "Evitemos escribir en MAYÚSCULAS o hacer flood en #Sala. Es molesto para el resto de usuarios.";
        // The name goes in exactly as the options sheet has it.
        QTest::newRow("name unchanged") << "#ñandú-Ü" << 3 << "No mayúsculas / flood"
                                        << warn
                + "Evitemos escribir en MAYÚSCULAS o hacer flood en #ñandú-Ü. Es molesto para el resto de usuarios.";
    }
    void texts()
    {
        QFETCH(QString, channel);
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QString, text);

        ModerationTemplatesState state;
        // Attached before openFor(), so the tester also watches how the model announces its new
        // texts. In this mode a broken model rule counts as a test failure.
        QAbstractItemModelTester tester(state.templates(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.openFor(channel);
        QCOMPARE(state.channel(), channel);
        // Guards the index below: row 3 is the last valid one.
        QCOMPARE(state.templates()->rowCount(), 4);
        const QModelIndex index = state.templates()->index(row);
        QCOMPARE(index.data(ModerationTemplatesModel::TitleRole).toString(), title);
        QCOMPARE(index.data(ModerationTemplatesModel::TextRole).toString(), text);
        // The warning sign carries its emoji presentation selector.
        if (text.startsWith(QChar(0x26A0)))
            QCOMPARE(text.at(1), QChar(0xFE0F));
    }

    // A row closes the dialog and hands its text on; rows outside the list
    // do nothing. Reopening for another channel renames the texts.
    void choose()
    {
        ModerationTemplatesState state;
        QSignalSpy closes(&state, &ModerationTemplatesState::closeRequested);
        QSignalSpy texts(&state, &ModerationTemplatesState::composerTextRequested);
        state.openFor(QStringLiteral("#uno"));
        // With four rows, 4 is the first index past the end and -1 the last before the start.
        // Neither may close the dialog or hand on a text.
        state.choose(4);
        state.choose(-1);
        QCOMPARE(closes.size(), 0);
        QCOMPARE(texts.size(), 0);

        // Opened a second time without closing, so the text compared below has to name "#dos" and
        // not the "#uno" from before.
        state.openFor(QStringLiteral("#dos"));
        state.choose(2);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(texts.size(), 1);
        // Both sides come from the same templates, so this shows that the right row and channel
        // were used, not that the wording is right.
        QCOMPARE(texts.at(0).at(0).toString(), ModerationTemplatesState::_templatesFor(QStringLiteral("#dos")).at(2).text);
    }

    // What the field held and where the caret stood must make no difference, so there is no column
    // for an expected result.
    void composerReplacement_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");

        // -1 for both ends: an empty field with no caret position reported.
        QTest::newRow("empty field") << "" << -1 << -1;
        QTest::newRow("text, caret in the middle") << "hola a todos" << 4 << 4;
        // Positions 0 to 4 select "hola"; the rest of the line has to go as well, not just the
        // selection.
        QTest::newRow("text, part selected") << "hola a todos" << 0 << 4;
        // The text does not change here, yet the caret and the focus must still be asked for. A
        // shortcut for equal texts would break this row.
        QTest::newRow("the same text already") << ModerationTemplatesState::_templatesFor(QStringLiteral("#sala")).at(0).text
                                               << 2 << 2;
    }
    void composerReplacement()
    {
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);

        ChatFixture f;
        // Connected first, so that the empty list of sent lines at the end means something: a
        // message could have gone out.
        QVERIFY(f.connect());
        ChatComposer& composer = *f.screen().composer();
        composer.setText(before);
        composer.setSelection(selectionStart, selectionEnd);
        // The spies start after the field has been prepared, so they count just the requests made
        // by replaceText().
        QSignalSpy caret(&composer, &ChatComposer::cursorRequested);
        QSignalSpy focus(&composer, &ChatComposer::focusReturnRequested);

        const QString text = ModerationTemplatesState::_templatesFor(QStringLiteral("#sala")).at(0).text;
        composer.replaceText(text);
        QCOMPARE(composer.text(), text);
        QCOMPARE(caret.size(), 1);
        // size() counts UTF-16 units, as the caret position does, so the sign and its selector add
        // two.
        QCOMPARE(caret.at(0).at(0).toInt(), text.size());
        QCOMPARE(focus.size(), 1);
        // Nothing went out: the user sends it like any typed line.
        QCOMPARE(f.wire(QStringLiteral("^PRIVMSG")), QStringList());
    }
};

WL_TEST_MAIN(TstModerationTemplatesState)
#include "tst_moderation_templates_state.moc"
