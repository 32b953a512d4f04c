// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. The actions on one message: the action bar and menus, the tiles and the
// row controls.

#include "shot_case.h"
#include "test_main.h"

// Stages messages in a channel, drives the controls that act on one of them, and saves a picture
// at each stage, once per theme. Raw IRC lines go into the fixture's engine, or finished messages
// into its stores, and the list's rows follow; row 0 is the newest, so an index is good only until
// another line arrives. The first test mounts the action bar and compact menu on a small stage of
// its own, while the last finds the same controls inside the real list. State is polled before
// each picture, since QML builds and animates its items over several turns of the event loop.
class TstShotsMessageActions : public ShotCase {
    Q_OBJECT

private slots:
    // Qt Test calls the slot named after a test plus "_data" first, then runs the test once per
    // row; the rows must fill the "theme" column that QFETCH reads.
    void chatMessageActions_data() { themeRows({ "Oscuro", "Claro" }); }

    // The per-message controls over a row of #orbelnet: the action bar with
    // its pills and the quick panel open, its "Más opciones" menu, and the
    // compact rows' menu at the pointer.
    void chatMessageActions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        from(QStringLiteral("Lirio"), QStringLiteral("¿Quién se apunta al concierto del sábado?"));
        from(QStringLiteral("Bruma"), QStringLiteral("Yo voy seguro"));
        // The key is read by index, so both lines must have become rows first. Rows count from the
        // newest, which makes row 1 the question from Lirio.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        const QString key = chat->messageKey(1);
        // A reaction travels as an ACTION: QChar(1) frames it and the key in brackets names the
        // message. The placeholder %3 appears twice, so one argument supplies both the opening and
        // the closing mark.
        for (const QString& nick : { QStringLiteral("Bruma"), QStringLiteral("Niebla"), QStringLiteral("Rocío") })
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%3ACTION +👍 [%2]%3").arg(nick, key, QChar(1)));
        _fx->engine().handleIncomingLine(QStringLiteral(":Bruma!u@h PRIVMSG #orbelnet :%2ACTION +🎉 [%1]%2").arg(key, QChar(1)));
        // The row is looked up by key each time instead of being kept as a number, because rows
        // shift when something new arrives. This is the user's own reaction, made through the chat
        // and not by an incoming line.
        chat->toggleMessageReaction(chat->rowOfMessage(key), QStringLiteral("🔥"));
        // Counts kinds of reaction, not people: three nicks sent 👍 but make one entry, and 🎉 and 🔥
        // add one each, which gives 3.
        QTRY_COMPARE(chat->messageActions(chat->rowOfMessage(key)).reactions.size(), 3);

        // Uses the view's own engine, as QML singletons exist once per engine: another engine
        // would give the stage a Theme apart from the one the view is drawn with.
        QQmlComponent component(s.view()->engine());
        // The aliases let the test set the bar's inputs from C++ on the root item. The menu binds
        // to bar.controls, so one assignment feeds both. The URL only names this inline source,
        // for error messages and relative lookups.
        component.setData("import QtQuick\n"
                          "import Wyrmlight\n"
                          "import Wyrmlight.Chat\n"
                          "import Wyrmlight.Timeline\n"
                          "Rectangle {\n"
                          "    property alias controls: bar.controls\n"
                          "    property alias row: bar.row\n"
                          "    color: Theme.surface\n"
                          "    radius: 12\n"
                          "    border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)\n"
                          "    width: 520; height: bar.implicitHeight + 16\n"
                          "    MessageActionBar { id: bar; objectName: \"stageActionBar\"; x: 12; y: 4 }\n"
                          "    CompactMessageMenu { id: menu; objectName: \"stageCompactMenu\"; controls: bar.controls }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/stage/MessageActionsStage.qml")));
        // The caller owns what create() returns; the delete at the end of the test matches it. A
        // null result means that the inline QML failed to load, and the error string then says
        // why.
        QObject* object = component.create();
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* stage = qobject_cast<QQuickItem*>(object);
        // Only an item with a visual parent in the window is drawn. This sets no QObject
        // ownership, so the stage still has to be deleted by hand.
        stage->setParentItem(s.view()->contentItem());
        stage->setPosition(QPointF(300, 180));
        // The value must be wrapped as a QObject pointer for the QML property to accept it.
        stage->setProperty("controls", QVariant::fromValue<QObject*>(chat->rowActions()));
        stage->setProperty("row", chat->rowOfMessage(key));
        QObject* reactions = stage->findChild<QObject*>(QStringLiteral("actionReactions"));
        QVERIFY(reactions);
        // The pills are the strip's items, not its QObject children.
        const auto pillCount = [reactions] {
            // Walks the visual tree with an explicit stack: take an item, count it if its name has
            // the prefix, then push its children. The order of the visit doesn't matter, since
            // only the total is used.
            int n = 0;
            QList<QQuickItem*> pending { qobject_cast<QQuickItem*>(reactions) };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                n += item->objectName().startsWith(u"reactionPill_") ? 1 : 0;
                pending.append(item->childItems());
            }
            return n;
        };
        // Same number as the reactions checked above, now counted in the drawn items; it is polled
        // because the pills may appear after the row is set.
        QTRY_COMPARE(pillCount(), 3);
        // The panel is opened through the property here; chatRowControls does it with a click on
        // the toggle. The fixed wait gives it time to unfold before the picture.
        reactions->setProperty("showPicker", true);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("bar"));

        reactions->setProperty("showPicker", false);
        auto* more = stage->findChild<QQuickItem*>(QStringLiteral("actionMore"));
        QVERIFY(more);
        // A click needs window coordinates, so the button's centre is mapped from its own space to
        // the scene. With the stage at (300, 180) and the bar at (12, 4) in it, the bar begins at
        // (312, 184).
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        QObject* moreMenu = stage->findChild<QObject*>(QStringLiteral("actionMoreMenu"));
        QVERIFY(moreMenu);
        QTRY_VERIFY(moreMenu->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("more"));
        QMetaObject::invokeMethod(moreMenu, "close");
        // Waits until the menu is no longer visible, not just told to close, so that it can't show
        // up in the next picture.
        QTRY_VERIFY(!moreMenu->property("visible").toBool());

        QObject* compact = stage->findChild<QObject*>(QStringLiteral("stageCompactMenu"));
        QVERIFY(compact);
        // Parameters of an untyped QML function are QVariants to the meta-object system, so each
        // argument must be passed as one for invokeMethod to find the function. The first argument
        // is the row, again looked up by key.
        QMetaObject::invokeMethod(compact, "openFor", Q_ARG(QVariant, chat->rowOfMessage(key)), Q_ARG(QVariant, 420.0),
                                  Q_ARG(QVariant, 120.0), Q_ARG(QVariant, true));
        QTRY_VERIFY(compact->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-actions"), QStringLiteral("compact-menu"));
        QMetaObject::invokeMethod(compact, "close");
        // Deleting the root also takes the bar and both menus out of the view, so this comes after
        // the last use of any pointer found in the stage.
        delete object;
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageTiles_data() { themeRows({ "Oscuro", "Claro" }); }

    // The rows in each look: bubbles of another user, the user, a robot
    // and an operator with their avatars, a pinned, replied-to, edited
    // line, the mention and the jumped-to bubble; join and quit pills;
    // the private bubbles with read receipts; then plain and compact groups.
    void chatMessageTiles()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Both formats are set here so that the pictures don't depend on a default; the private
        // one comes into play only when the conversation with Lirio is opened near the end.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        scope.read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::bubble);
        // The nick has to match the sender of the channel rules message below, for that bubble to
        // be drawn as a robot's.
        scope.read(customRobotsProvider).addRobot(CustomRobot(QStringLiteral("Vigia"), QStringLiteral("🦾")));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto raw = [this](const QString& line) { _fx->engine().handleIncomingLine(line); };
        // Puts a ready-made message into both the engine's channel and the messages provider, so
        // the two agree. Building it by hand lets the test set the pinned, edited, reply and
        // receipt fields directly.
        const auto held = [&](const IRCMessage& m) {
            unreachable_state::append(_fx->engine(), m.channel(), m);
            scope.read(messagesProvider)._onMessage(m);
        };
        // One base time for the whole conversation. The held messages are 1000 ms apart, from now
        // to now + 5000, so no two of them share a timestamp.
        const qint64 now = _fx->clock.nowMs();
        const QString room = QStringLiteral("#orbelnet");
        for (const QString& nick : { QStringLiteral("Alba"), QStringLiteral("Brezo"), QStringLiteral("Cira") })
            raw(QStringLiteral(":%1!u@h JOIN #orbelnet").arg(nick));
        // The id "t1" is what the next message names in replyToMessageId; the two must stay equal
        // for the answer to find the line it replies to.
        held(IRCMessage(QStringLiteral("Lirio"), room, QStringLiteral("¿Alguien ha probado la versión nueva?"), now,
                        { .messageId = QStringLiteral("t1"), .isPinned = true, .pinnedBy = QStringLiteral("Bruma") }));
        held(IRCMessage(QStringLiteral("Bruma"), room, QStringLiteral("Sí, va muy fina"), now + 1000,
                        { .messageId = QStringLiteral("t2"), .isEdited = true, .replyToMessageId = QStringLiteral("t1") }));
        held(IRCMessage(QStringLiteral("Vigia"), room, QStringLiteral("Recordad las normas del canal"), now + 2000));
        held(IRCMessage(QStringLiteral("Nube"), room, QStringLiteral("Yo la instalé ayer, todo bien"), now + 3000,
                        { .messageId = QStringLiteral("t3") }));
        // The text starts with the user's own nick, which makes this line the mention.
        held(IRCMessage(QStringLiteral("Lirio"), room, QStringLiteral("Nube, ¿me pasas el enlace?"), now + 4000));
        held(IRCMessage(QStringLiteral("Bruma"), room, QStringLiteral("Me voy a comer"), now + 5000,
                        { .messageId = QStringLiteral("t5") }));
        raw(QStringLiteral(":Alba!u@h QUIT :adiós"));
        raw(QStringLiteral(":Brezo!u@h QUIT :adiós"));
        // Six held messages, one pill for the joins and one for the quits come to 8; more rows are
        // accepted.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 8);
        // Takes a copy, so the target doesn't depend on the row staying where it is while the list
        // moves.
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(2);
        chat->jumpToMessage(target);
        // The jump needs two kinds of time: the test clock is moved on for the attempt, then real
        // time passes for the scroll, with 100 ms to spare.
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("bubbles"));
        // Moves the test clock past the highlight, so the next picture has no marked bubble.
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);
        // The older rows: the joins' pill, the pinned, answered and edited lines.
        QObject* list = s.find(QStringLiteral("chatMessageList"));
        QVERIFY(list);
        // With the newest message at row 0, the end of the list is its oldest part.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("bubbles-older"));

        // Only the format changes from here to the compact picture: the same messages are drawn
        // again, and the private format stays on bubbles.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::plain);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("plain"));
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("compact"));

        const QString peer = QStringLiteral("Lirio");
        // Receipts are keyed by the reader's nick, with the time of reading as the value.
        IRCMessage::ReadReceipts readers;
        readers.insert(peer, now);
        // Addressed to the user's nick instead of a channel, so it is a private line. The answer
        // below is held with Lirio as its channel, which places both in the conversation opened by
        // set(peer).
        raw(QStringLiteral(":Lirio!u@h PRIVMSG Nube :Hola, ¿tienes un momento?"));
        held(IRCMessage(QStringLiteral("Nube"), peer, QStringLiteral("Claro, dime"), now + 6000,
                        { .messageId = QStringLiteral("p1"), .readBy = readers }));
        scope.read(currentChannelProvider).set(peer);
        QTest::qWait(400);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tiles"), QStringLiteral("private"));
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        scope.read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::compact);
        scope.read(connectionStatusProvider).set(false);
    }

    void chatRowControls_data() { themeRows({ "Oscuro", "Claro" }); }

    // The controls of the rows in the message list itself: a bubble's
    // action bar with its pills and the quick panel open, its "Más
    // opciones" menu, and a compact row's menu opened by a right click.
    void chatRowControls()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // The action bar is looked for in a bubble row; compact rows come later in this test and
        // use the right-click menu instead.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // Kept in a variable because rowOf() finds the row by comparing this text, so no other
        // message in the test may have the same one.
        const QString asked = QStringLiteral("¿Quién se apunta a la quedada del domingo?");
        from(QStringLiteral("Lirio"), asked);
        from(QStringLiteral("Bruma"), QStringLiteral("Yo, si no llueve"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        const QString key = chat->messageKey(1);
        for (const QString& nick : { QStringLiteral("Bruma"), QStringLiteral("Niebla"), QStringLiteral("Rocío") })
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%3ACTION +👍 [%2]%3").arg(nick, key, QChar(1)));
        _fx->engine().handleIncomingLine(QStringLiteral(":Bruma!u@h PRIVMSG #orbelnet :%2ACTION +🎉 [%1]%2").arg(key, QChar(1)));
        // Two kinds here, 👍 from three nicks and 🎉 from one; the user adds no reaction of their
        // own.
        QTRY_COMPARE(chat->messageActions(chat->rowOfMessage(key)).reactions.size(), 2);

        // The row drawn for `text` and an item inside it (loaders and
        // repeaters: searched through the items).
        const std::function<QQuickItem*(QQuickItem*, const QString&)> inside = [&](QQuickItem* root, const QString& name) -> QQuickItem* {
            if (!root)
                return nullptr;
            for (QQuickItem* c : root->childItems()) {
                if (c->objectName() == name)
                    return c;
                if (QQuickItem* found = inside(c, name))
                    return found;
            }
            return nullptr;
        };
        // Gives null while the list or the row isn't there yet: a null list is pushed like any
        // item and skipped in the loop. That lets callers poll it. The row must also be visible,
        // so a hidden one with the same text is passed over.
        const auto rowOf = [&](const QString& text) -> QQuickItem* {
            QQuickItem* list = qobject_cast<QQuickItem*>(s.find(QStringLiteral("chatMessageList")));
            QList<QQuickItem*> pending { list };
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeLast();
                if (!item)
                    continue;
                const QObject* model = item->objectName() == u"messageRow" ? item->property("model").value<QObject*>() : nullptr;
                if (model && item->isVisible() && model->property("message").toString() == text)
                    return item;
                pending.append(item->childItems());
            }
            return nullptr;
        };
        QQuickItem* reactions = nullptr;
        // The macro evaluates its expression again at each try, so the search starts afresh every
        // time and the pointer holds the result of the last one.
        QTRY_VERIFY((reactions = inside(rowOf(asked), QStringLiteral("actionReactions"))) != nullptr);
        QTRY_VERIFY(inside(reactions, QStringLiteral("reactionPill_1")) != nullptr);
        QQuickItem* toggle = inside(reactions, QStringLiteral("reactionsToggle"));
        QVERIFY(toggle);
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(reactions->property("showPicker").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("bar"));

        // The position is worked out again instead of reused, which keeps the click on target even
        // if the open panel has moved the toggle.
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        QTRY_VERIFY(!reactions->property("showPicker").toBool());
        QQuickItem* more = inside(rowOf(asked), QStringLiteral("actionMore"));
        QVERIFY(more);
        QTest::mouseClick(s.view(), Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        // Searched from this row's button, so a menu of the same name in another row can't be
        // picked up.
        QObject* moreMenu = more->findChild<QObject*>(QStringLiteral("actionMoreMenu"));
        QVERIFY(moreMenu);
        QTRY_VERIFY(moreMenu->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("more"));
        QTest::keyClick(s.view(), Qt::Key_Escape);
        // The menu has to be gone before the format changes below, because it hangs from a button
        // in the bubble row.
        QTRY_VERIFY(!moreMenu->property("visible").toBool());

        // The pointers found in the bubble row must not be used after this, as the list may
        // replace its items for the new format.
        scope.read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::compact);
        QQuickItem* row = nullptr;
        // Finding the text alone isn't enough, since the old bubble row would match as well; the
        // compactRow item inside proves that the new look is in place.
        QTRY_VERIFY((row = rowOf(asked)) != nullptr && inside(row, QStringLiteral("compactRow")) != nullptr);
        QTest::qWait(300);
        // A point at 60% of the width and half the height: in a row 500 wide, that is x = 300. It
        // is taken after the wait, once the row has its place.
        const QPoint at = row->mapToScene(QPointF(row->width() * 0.6, row->height() / 2)).toPoint();
        QTest::mouseClick(s.view(), Qt::RightButton, {}, at);
        QObject* compact = s.find(QStringLiteral("compactMessageMenu"));
        QVERIFY(compact);
        QTRY_VERIFY(compact->property("opened").toBool());
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-row-controls"), QStringLiteral("compact-menu"));
        QMetaObject::invokeMethod(compact, "close");
        scope.read(connectionStatusProvider).set(false);
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the generated .moc has to be included here,
// after the class is complete.
WL_SHOTS_MAIN(TstShotsMessageActions)
#include "tst_shots_message_actions.moc"
