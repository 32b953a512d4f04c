// The avatar view in a real window: every kind of avatar on one sheet (the
// own animated avatar from its data address, glyphs, a packaged picture,
// robots in their ring, role, away, presence and corner badges, squares
// and coloured rings), then the chat header and the message rows of each
// layout with their avatars, in a light and a dark theme. Each avatar must
// show what its state decided, without a QML warning. The pictures go to
// the build tree's artifacts folder to be looked at.

#include "controls/spinning_ring_state.h"
#include "controls/user_avatar_state.h"
#include "models/whois_info.h"
#include "providers/avatar_providers.h"
#include "providers/remote_nick_styles.h"
#include "providers/theme_provider.h"
#include "qml_test_engine.h"
#include "shot_case.h"
#include "test_main.h"

#include <QQuickItem>

namespace {

// Searches depth first through the visual children, not the QObject children, because items made
// by loaders and repeaters are reached that way. The item itself is not tested, the first match
// wins, and null means there is none. The starting item must not be null.
QQuickItem* childNamed(QQuickItem* item, const QString& name)
{
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

// Accepts null, so a part that was never created counts as not drawn, just like one that is hidden
// or has no width. isVisible() also takes hidden ancestors into account.
bool drawn(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0;
}

} // namespace

// The sheet test compares each avatar with its own state object; the chat test produces pictures
// of the real header and rows. Both run once per data row.
class TstAvatarShots : public ShotCase {
    Q_OBJECT

private:
    // The avatar draws exactly what its state decided.
    void checkShowsItsState(QQuickItem* avatar)
    {
        // A failed check returns from this helper only. The test is marked as failed, but the
        // caller's loop still goes on to the next avatar.
        QVERIFY(avatar);
        const QString name = avatar->objectName();
        auto* state = avatar->property("avatar").value<UserAvatarState*>();
        QVERIFY2(state, qPrintable(name));
        const qreal size = avatar->property("size").toReal();
        QCOMPARE(avatar->width(), size);

        // Judged by its active flag and not by drawn(): this item has to be in the tree whether or
        // not there is a picture to show.
        QQuickItem* picture = childNamed(avatar, QStringLiteral("avatarPicture"));
        QCOMPARE(picture->property("active").toBool(), state->picture() != UserAvatarState::Picture::NoPicture);
        QQuickItem* glyphText = childNamed(avatar, QStringLiteral("avatarGlyphText"));
        // A picture takes precedence over a glyph, so the text may be drawn only when there is no
        // picture and the glyph is of the text kind.
        const bool textGlyph = state->picture() == UserAvatarState::Picture::NoPicture
            && state->glyph() == UserAvatarState::Glyph::Text;
        QVERIFY2(drawn(glyphText) == textGlyph, qPrintable(name));
        if (textGlyph)
            QCOMPARE(glyphText->property("text").toString(), state->glyphText());
        // The same precedence holds for the robot. Comparing in both directions also catches a
        // robot left visible behind a picture or a letter.
        const bool robot = state->picture() == UserAvatarState::Picture::NoPicture
            && state->glyph() == UserAvatarState::Glyph::Robot;
        QVERIFY2(drawn(childNamed(avatar, QStringLiteral("robotAvatar"))) == robot, qPrintable(name));

        QCOMPARE(drawn(childNamed(avatar, QStringLiteral("avatarStatusBadge"))),
                 state->status() != UserAvatarState::Status::NoStatus);
        // Away needs both the badge and its icon; any other status shows the badge without the
        // icon.
        QCOMPARE(drawn(childNamed(avatar, QStringLiteral("avatarAwayIcon"))),
                 state->status() == UserAvatarState::Status::Away);
        QCOMPARE(drawn(childNamed(avatar, QStringLiteral("avatarRoleBadge"))), !state->roleEmoji().isEmpty());
        QCOMPARE(drawn(childNamed(avatar, QStringLiteral("avatarCornerBadge"))), state->cornerBadge());

        QQuickItem* ring = childNamed(avatar, QStringLiteral("avatarRing"));
        const bool ringed = state->ring() != UserAvatarState::Ring::NoRing;
        QCOMPARE(ring->property("active").toBool(), ringed);
        // The painter is looked up only for a ringed avatar. Its width is the ring's outer
        // diameter for this avatar size, while the avatar itself must keep exactly its own size,
        // as checked above.
        if (ringed) {
            auto* painter = childNamed(ring, QStringLiteral("spinningRingPainter"));
            QVERIFY(painter);
            QCOMPARE(painter->width(), SpinningRingState::outerDiameter(size));
            QCOMPARE(painter->property("color").value<QColor>(), state->ringPaint());
        }
    }

private slots:
    void avatarSheet_data() { themeRows({ "Claro", "Oscuro" }); }
    // The entries are filled before the stage loads, then the theme is set, and the checks wait
    // for the first animation frame. The item that fails to load comes last, because warnings are
    // no longer recorded from there on.
    void avatarSheet()
    {
        QFETCH(QString, theme);
        ProviderScope& scope = *_fx->scope;
        QuietNickStyle quiet(scope.read(notificationSettingsProvider));
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        QFile gif(QStringLiteral(":/assets/emoji_animated_noto/zarpi_baile_1004.gif"));
        QVERIFY(gif.open(QIODevice::ReadOnly));
        // The file becomes a data address, prefix plus Base64 text, so the animation is decoded
        // from memory and needs no network.
        scope.read(globalAvatarGifProvider)
            .setGlobalAvatarGif(UserAvatarState::kDataGifPrefix + QString::fromLatin1(gif.readAll().toBase64()));
        QHash<QString, NickStyle> styles;
        // Only the presence value differs between these styles; the other fields are left unset or
        // "none". They are gathered first and handed over in a single set().
        const auto presence = [&](const char* nick, const char* value) {
            styles.insert(QString::fromUtf8(nick), NickStyle(QStringLiteral("none"), std::nullopt, std::nullopt, std::nullopt, QString::fromUtf8(value)));
        };
        presence("elena", "online");
        presence("fermin", "absent");
        presence("gala", "online");
        presence("hugo", "online");
        presence("iris", "dnd");
        presence("olga", "offline");
        presence("karla", "online");
        presence("jacobo", "mystery");
        scope.read(remoteNickStylesProvider).set(styles);
        // Hugo is online according to his style but away according to this whois reply, so the two
        // sources disagree on purpose.
        scope.read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("Hugo"), { .isAway = true }));

        ScreenshotSaver& s = *_saver;
        QVERIFY(s.load(QSize(840, 560), stageUrl(QStringLiteral("AvatarSheetStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        auto* own = qobject_cast<QQuickItem*>(s.find(QStringLiteral("sheetOwnGif")));
        QVERIFY(own);
        // Decoding runs on the scope's clock, which the test drives.
        const auto ownFrame = [&] {
            // Each attempt first runs the decoding work that is due and then looks the item up
            // again, since it may not exist on the first tries.
            _fx->clock.fireDue();
            QQuickItem* gif = childNamed(own, QStringLiteral("avatarGif"));
            return gif && gif->property("hasFrame").toBool();
        };
        // Retries while the event loop runs, until a frame has been decoded. Checking the sheet
        // earlier could catch the avatar before its picture is ready.
        QTRY_VERIFY(ownFrame());
        // A name missing from the stage gives a null item, which the helper's first check reports.
        for (const char* name : { "sheetOwnGif", "sheetInitial", "sheetEmoji", "sheetAsset", "sheetRobot",
                                  "sheetRobotEmoji", "sheetOp", "sheetVoice", "sheetOwner", "sheetAway", "sheetDnd",
                                  "sheetOffline", "sheetBadge", "sheetSquare", "sheetRing", "sheetSquareRing",
                                  "sheetEmpty", "sheetSmall" })
            checkShowsItsState(qobject_cast<QQuickItem*>(s.find(QString::fromLatin1(name))));
        // A caller that gives no border or shadow gets the avatar's own.
        auto* plain = qobject_cast<QQuickItem*>(s.find(QStringLiteral("sheetInitial")))
                          ->property("avatar")
                          .value<UserAvatarState*>();
        // White at an alpha of 230 out of 255, about 90 percent opaque.
        QCOMPARE(plain->frameBorderColor(), QColor(255, 255, 255, 230));
        QCOMPARE(plain->frameBorderWidth(), 2.0);
        QVERIFY(plain->shadowShown());
        // A default QColor is invalid, which here means that there is no ring colour.
        QCOMPARE(plain->ringPaint(), QColor());
        // The packaged picture loaded.
        auto* asset = qobject_cast<QQuickItem*>(s.find(QStringLiteral("sheetAsset")));
        // Status 1 is Image.Ready. The check is retried because loading may finish later than the
        // item's creation.
        QTRY_COMPARE(childNamed(asset, QStringLiteral("avatarGlyphImage"))->property("status").toInt(), 1);
        QTRY_COMPARE(childNamed(qobject_cast<QQuickItem*>(s.find(QStringLiteral("sheetRobot"))),
                                QStringLiteral("robotAvatarPicture"))
                         ->property("status")
                         .toInt(),
                     1);
        QVERIFY(s.settle());
        saverFor(QStringLiteral("avatars"), theme)(QStringLiteral("sheet"));

        // A robot picture that cannot load shows the robot icon in the
        // theme's text colour. The load fails on purpose: its warning is
        // not a defect, so the engine stops recording from here.
        qml_warnings::unwatch(*s.view()->engine());
        // Built after the watch is removed, because creating the item is what starts the failing
        // load.
        QQmlComponent component(s.view()->engine());
        component.setData("import Wyrmlight.Controls\nRobotAvatar { x: 680; y: 400; size: 56;"
                          " source: \"qrc:/assets/branding/no_such_picture.png\" }",
                          QUrl());
        auto* missing = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(missing, qPrintable(component.errorString()));
        // This sets only the visual parent, which places the item on the sheet. Ownership stays
        // with the test, hence the delete at the end.
        missing->setParentItem(s.view()->rootObject());
        QQuickItem* icon = childNamed(missing, QStringLiteral("robotAvatarIcon"));
        QTRY_VERIFY(drawn(icon));
        // fromRgba() keeps the alpha of the theme's packed colour; fromRgb() would drop it and
        // could spoil the comparison.
        QCOMPARE(icon->property("color").value<QColor>(), QColor::fromRgba(scope.read(themeProvider).state().textPrimary()));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("avatars"), theme)(QStringLiteral("sheet-robot-missing"));
        delete missing;
    }

    // The header's own avatar and the rows' avatars in each layout.
    void chatAvatars_data()
    {
        // Two themes by three layouts give six rows, with names such as "Oscuro plain". The layout
        // travels as an int and is cast back in the test; the values must be streamed in the order
        // of the columns.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("format");
        for (const char* theme : { "Claro", "Oscuro" }) {
            QTest::addRow("%s bubble", theme) << QString::fromLatin1(theme) << int(MessageFormat::bubble);
            QTest::addRow("%s plain", theme) << QString::fromLatin1(theme) << int(MessageFormat::plain);
            QTest::addRow("%s compact", theme) << QString::fromLatin1(theme) << int(MessageFormat::compact);
        }
    }
    // Sets the layout, joins the channel and opens the chat, then feeds raw server lines through
    // the engine, so the rows are made as they would be in a live session.
    void chatAvatars()
    {
        QFETCH(QString, theme);
        QFETCH(int, format);
        ProviderScope& scope = *_fx->scope;
        QuietNickStyle quiet(scope.read(notificationSettingsProvider));
        auto& prefs = scope.read(messageFormatPreferencesProvider);
        // Channels and private chats get the same layout, because the bubble rows go on to picture
        // a private conversation.
        prefs.setChannelFormat(MessageFormat(format));
        prefs.setPrivateFormat(MessageFormat(format));
        prefs.setShowInlineChannelAvatar(true);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto raw = [this](const QString& line) { _fx->engine().handleIncomingLine(line); };
        raw(QStringLiteral(":Ana!u@h JOIN #orbelnet"));
        raw(QStringLiteral(":Bruma!u@h JOIN #orbelnet"));
        raw(QStringLiteral(":RadioBot!u@h JOIN #orbelnet"));
        // Ana becomes channel operator before she speaks, so her role is already known when her
        // message arrives.
        raw(QStringLiteral(":irc.test MODE #orbelnet +o Ana"));
        raw(QStringLiteral(":Ana!u@h PRIVMSG #orbelnet :Bienvenidos a #orbelnet"));
        raw(QStringLiteral(":Bruma!u@h PRIVMSG #orbelnet :¡Hola a todos!"));
        raw(QStringLiteral(":RadioBot!u@h PRIVMSG #orbelnet :Sonando ahora: una canción"));
        // At least three, not exactly three: the test counts on the three messages and does not
        // depend on whether joins or the mode change add rows.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);
        // The row count speaks for the model, not for what is painted, so the event loop gets more
        // time before the window settles.
        QTest::qWait(200);
        QVERIFY(_saver->settle());
        // Names the picture after the layout; whatever is neither bubble nor plain is saved as
        // compact.
        const QString look = format == int(MessageFormat::bubble) ? QStringLiteral("bubble")
            : format == int(MessageFormat::plain)                 ? QStringLiteral("plain")
                                                                  : QStringLiteral("compact");
        saverFor(QStringLiteral("avatars-chat"), theme)(look);

        if (format == int(MessageFormat::bubble)) {
            // A private conversation: the other's avatar beside the bubble.
            raw(QStringLiteral(":Bruma!u@h PRIVMSG Nube :¿Vienes luego?"));
            // The message is addressed to our own nickname, so its conversation goes by the
            // sender's name and has to be selected before it can be pictured.
            scope.read(currentChannelProvider).set(QStringLiteral("Bruma"));
            QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 1);
            QTest::qWait(200);
            QVERIFY(_saver->settle());
            saverFor(QStringLiteral("avatars-chat"), theme)(QStringLiteral("bubble-private"));
        }
        // Comes after the last picture, so none of them shows a disconnected chat.
        scope.read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstAvatarShots)
#include "tst_avatar_shots.moc"
