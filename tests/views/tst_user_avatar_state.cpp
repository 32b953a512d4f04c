// The avatar view's decisions without a window: which nick is looked up and
// when, the fall from a failed picture to the generated default and then to
// the glyph, the own animated avatar, the reloads the state entries cause,
// the badges and the ring. The avatar service is a fake that records what
// it is asked and answers when the test says.

#include "../providers/scope_fixture.h"
#include "controls/user_avatar_state.h"
#include "models/whois_info.h"
#include "providers/avatar_providers.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "test_gif.h"
#include "test_main.h"
#include "views/avatar_frame_image.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Picture = UserAvatarState::Picture;
using Glyph = UserAvatarState::Glyph;
using Status = UserAvatarState::Status;
using Ring = UserAvatarState::Ring;

// Stands in for the avatar service and never answers by itself. A request only lands in a list, so
// a test can look at the view while the answer is pending, answer in any order, or answer after
// the view is gone.
class FakeLookup final : public AvatarLookup {
public:
    struct Ask {
        QString nick;
        bool preferAnimated = false;
        // A QPointer becomes null when the object it watches is destroyed, which is how answer()
        // knows that the asker is gone.
        QPointer<QObject> context;
        AvatarService::UrlDone done;
    };

    // Returns without calling `done`, so the view stays in its waiting state until the test calls
    // answer(). The position in `asks` is the order in which the views asked.
    void getBestAvatarUrl(const QString& nick, bool preferAnimated, QObject* context,
                          AvatarService::UrlDone done) override
    {
        asks.append({ nick, preferAnimated, context, std::move(done) });
    }
    // The nick goes into the address as received, so the address shows which spelling of the nick
    // the view passed on.
    QString getDefaultAvatarUrl(const QString& nick) override
    {
        return QStringLiteral("https://avatar.test/default/") + nick;
    }
    // Both lists keep repeats, so their sizes count the calls and a test can tell one call from
    // two.
    void saveDefaultAvatarToServer(const QString& nick) override { saved.append(nick); }
    void invalidateCache(const QString& nick) override { invalidated.append(nick); }

    // Answers ask `i` as the service would: only while its context lives.
    void answer(qsizetype i, const std::optional<QString>& url)
    {
        // The callback is called in place and stays in the list, so the same ask can be answered
        // again later, as lateAnswersAreDropped() does with ask 1.
        if (asks[i].context)
            asks[i].done(url);
    }
    // Needs at least one recorded ask: with an empty list the index would be -1.
    void answerLast(const std::optional<QString>& url) { answer(asks.size() - 1, url); }

    QList<Ask> asks;
    QStringList saved;
    QStringList invalidated;
};

// It has no ".gif" in it, yet the tests expect an address from the lookup to be treated as a GIF
// address. It already carries a query, so a test can append "&v=2" to get a second, different
// address.
const QString kPicture = QStringLiteral("https://www.test/api/avatar_image_proxy.php?hash=abc");

// Delivers the events posted to this thread and returns without waiting for time to pass. A reload
// that a change has only scheduled shows up in `asks` after this call, so tests check what must
// happen at once before it and the reload after it.
void settle()
{
    // The loads scheduled after the current frame.
    QCoreApplication::sendPostedEvents();
    // Covers whatever the handlers run by the first pass post in their turn.
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Each test starts with a fresh scope and an empty fake, makes its views through view(), changes
// provider state or answers lookups, and then reads the view's decisions. Views are built on
// references to the scope and the fake, so they are kept as locals of the test function, which end
// before cleanup() destroys the scope.
class TstUserAvatarState : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScopeFixture> _fx;
    // A plain member that init() assigns over, so its address is the same in every test.
    FakeLookup _lookup;

    ProviderScope& scope() { return *_fx->scope; }

    // Builds a view the way QML does: properties first, then completion. `setUp` runs after the
    // nick and the size, so it can override them, and before completion, so the first load already
    // sees what it set. On return the first lookup, if the view makes one, is recorded but not
    // answered.
    std::unique_ptr<UserAvatarState> view(const QString& nick, const std::function<void(UserAvatarState&)>& setUp = {})
    {
        auto state = std::make_unique<UserAvatarState>(scope(), _lookup);
        state->setNick(nick);
        // The expected sizes in the tests follow from this 40: a disc's corner radius of 20, a
        // square's of 0.28 * 40 = 11.2, and a glyph decode width of 120, three times the size.
        // Changing it means recomputing them.
        state->setSize(40);
        if (setUp)
            setUp(*state);
        // Must come after `setUp`: a robot has to be marked as one before the first load, or it
        // would be looked up like a person.
        state->componentComplete();
        settle();
        return state;
    }

    // Puts the own nick, Nube, in #sala with the given members by feeding the engine raw server
    // lines, so the user lists are filled by the real parsing. `names` is separated by spaces,
    // with a mode sign directly before its nick, as in "Nube AliceB @Carol".
    void joinSalaWith(const QString& names)
    {
        IRCService& engine = _fx->engine();
        // The order is the protocol's: the welcome gives the own nick, the JOIN from that nick
        // opens the channel, 353 carries the names and 366 ends the list.
        engine.handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        engine.handleIncomingLine(QStringLiteral(":Nube!n@h JOIN #sala"));
        engine.handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #sala :") + names);
        engine.handleIncomingLine(QStringLiteral(":irc.test 366 Nube #sala :End of /NAMES list."));
    }

    // Publishes a nick's style as if it had arrived from outside. The key has to be in lower case
    // already, since nothing here converts it.
    void publish(const QString& lowerNick, const std::optional<QString>& hash, const std::optional<QString>& presence)
    {
        // Works on a copy of the whole map and sets it back, so entries published earlier for
        // other nicks stay.
        auto styles = scope().read(remoteNickStylesProvider).state();
        // Replaces the nick's whole entry: a hash or presence left out of this call is gone, even
        // if an earlier call had given it.
        styles.insert(lowerNick, NickStyle(QStringLiteral("none"), std::nullopt, hash, std::nullopt, presence));
        scope().read(remoteNickStylesProvider).set(styles);
    }

private slots:
    void init()
    {
        // The scope is new for every test, so nicknames, preferences and published styles set by
        // one test do not reach the next.
        _fx = std::make_unique<ScopeFixture>();
        _lookup = FakeLookup();
        // The seen hashes are kept outside the single views and the scope, so a new fixture does
        // not clear them. A hash remembered from an earlier test could otherwise make a
        // publication look like nothing new.
        UserAvatarState::resetSeenHashesForTests();
    }
    // Runs after the test function has returned, when its local views are already destroyed, so no
    // view outlives the scope it was built on.
    void cleanup() { _fx.reset(); }

    // Blank nicks show "?" and never ask; odd nicks are asked for as
    // written (trimmed) and show their first letter in upper case.
    void nicksAndGlyphs_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("asked"); // "" for no lookup
        QTest::addColumn<QString>("glyph");
        QTest::newRow("empty") << ""
                               << ""
                               << "?";
        QTest::newRow("blanks only") << "   "
                                     << ""
                                     << "?";
        // The blanks are cut before both uses: the lookup gets "bob", and the glyph is "B" rather
        // than a blank.
        QTest::newRow("blanks around") << " bob "
                                       << "bob"
                                       << "B";
        QTest::newRow("non-ASCII letters") << "ñandú"
                                           << "ñandú"
                                           << "Ñ";
        QTest::newRow("accented capital") << "Élan"
                                          << "Élan"
                                          << "É";
        // This first letter takes two UTF-16 units in a QString. Taking only the first QChar would
        // give half a character, so the glyph has to be cut by code point.
        QTest::newRow("outside the BMP") << "𝒜lex"
                                         << "𝒜lex"
                                         << "𝒜";
    }
    void nicksAndGlyphs()
    {
        QFETCH(QString, nick);
        QFETCH(QString, asked);
        QFETCH(QString, glyph);
        auto state = view(nick);
        // The empty string in the `asked` column is this test's own mark for rows that must not
        // reach the service.
        if (asked.isEmpty()) {
            QVERIFY(_lookup.asks.isEmpty());
        } else {
            QCOMPARE(_lookup.asks.size(), 1);
            QCOMPARE(_lookup.asks[0].nick, asked);
        }
        // Before any answer the view already shows its letter, so a slow lookup does not leave the
        // avatar empty.
        QCOMPARE(state->picture(), Picture::NoPicture);
        QCOMPARE(state->glyph(), Glyph::Text);
        QCOMPARE(state->glyphText(), glyph);
        // Nothing found: the generated picture is stored for the nick.
        if (!asked.isEmpty()) {
            // An empty optional means that the service found no picture. The view then asks for
            // the generated one to be stored, and comparing the whole list also shows that this
            // happens once.
            _lookup.answerLast(std::nullopt);
            QCOMPARE(_lookup.saved, QStringList { asked });
            QVERIFY(state->defaultTried());
            QCOMPARE(state->glyphText(), glyph);
        }
    }

    // Hashes keep the nick's case: the lookup uses the exact-case form
    // from the user lists, the nick as given when nobody matches.
    void canonicalNickFromTheUserLists_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("asked");
        QTest::newRow("other case") << "aliceb"
                                    << "AliceB";
        // The "@" before Carol in the names line is a mode and not part of the nick, so the match
        // must ignore both the sign and the case.
        QTest::newRow("with a mode") << "CAROL"
                                     << "Carol";
        QTest::newRow("nobody") << "zed"
                                << "zed";
    }
    void canonicalNickFromTheUserLists()
    {
        QFETCH(QString, nick);
        QFETCH(QString, asked);
        // The user lists have to be filled before the view exists, because the lookup goes out
        // when the view completes.
        joinSalaWith(QStringLiteral("Nube AliceB @Carol"));
        auto state = view(nick);
        QCOMPARE(_lookup.asks.size(), 1);
        QCOMPARE(_lookup.asks[0].nick, asked);
        // Asks the resolver directly as well, so that a wrong nick in the lookup can be told apart
        // from a wrong match in the lists.
        QCOMPARE(state->_resolveCanonicalNick(nick), asked);
    }

    // A picture that cannot be shown gives way to the generated default
    // once, then to the glyph; reports about an older address are stale.
    void pictureErrorThenDefaultThenGlyph()
    {
        // The list has "Bruma" and the view is given "bruma". The default address expected below
        // ends in "Bruma", so the fallback too must use the spelling from the list.
        joinSalaWith(QStringLiteral("Nube Bruma"));
        auto state = view(QStringLiteral("bruma"));
        _lookup.answerLast(kPicture);
        QCOMPARE(state->picture(), Picture::GifAddress);
        QCOMPARE(state->pictureUrl(), kPicture);
        // A found picture must not cause a generated default to be stored for the nick.
        QVERIFY(_lookup.saved.isEmpty());

        // The report names the address that failed. The view compares it with the one it shows
        // now, which is how it recognises a late report.
        state->pictureFailed(kPicture);
        const QString fallback = QStringLiteral("https://avatar.test/default/Bruma");
        QCOMPARE(state->picture(), Picture::GifAddress);
        QCOMPARE(state->pictureUrl(), fallback);
        QVERIFY(state->defaultTried());

        state->pictureFailed(kPicture); // stale
        QCOMPARE(state->pictureUrl(), fallback);

        // The default has been tried already, so its failure ends the chain. Trying it again would
        // loop for as long as the address fails.
        state->pictureFailed(fallback);
        QVERIFY(state->imageFailed());
        QCOMPARE(state->picture(), Picture::NoPicture);
        QCOMPARE(state->glyphText(), QStringLiteral("B"));
    }

    // Only the newest load's answer counts, and none after the view is gone.
    void lateAnswersAreDropped()
    {
        auto state = view(QStringLiteral("ana"));
        // Unlike the changes that need settle(), a new nick on a completed view asks at once, so
        // the second ask is there on the next line.
        state->setNick(QStringLiteral("bea"));
        QCOMPARE(_lookup.asks.size(), 2);
        // The answers come in reverse order: bea's first, then ana's. If the view took whichever
        // answer came last, it would end up showing ana's picture under bea's nick.
        _lookup.answer(1, kPicture);
        _lookup.answer(0, QStringLiteral("https://old.test/ana.gif"));
        QCOMPARE(state->pictureUrl(), kPicture);

        // Destroying the view clears the context held in its asks, so the next answer() returns
        // before it reaches the callback.
        state.reset();
        _lookup.answer(1, kPicture); // context gone: nothing runs
        QVERIFY(_lookup.saved.isEmpty());
    }

    // The own animated avatar: a data address decoded once per value and
    // shown from its bytes (the glyph when it is no Base64), a ".gif"
    // address played, any other address shown still. Other nicks never
    // show it.
    void ownAnimatedAvatar_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray gif = test_gif::make({ { Qt::red, 100 }, { Qt::blue, 100 } });
        QTest::newRow("data GIF") << UserAvatarState::kDataGifPrefix + QString::fromLatin1(gif.toBase64())
                                  << int(Picture::GifBytes) << gif;
        // Text that does not decode must count as no picture, so the view falls back to the letter
        // instead of handing broken bytes to the player.
        QTest::newRow("data, not Base64") << UserAvatarState::kDataGifPrefix + QStringLiteral("@@not base64@@")
                                          << int(Picture::NoPicture) << QByteArray();
        // The bare prefix decodes to zero bytes, which must also end in the letter.
        QTest::newRow("data, empty") << UserAvatarState::kDataGifPrefix << int(Picture::NoPicture) << QByteArray();
        // The extension is in upper case and a query follows it, so the test for ".gif" must
        // ignore the case and look at the path alone.
        QTest::newRow("GIF address") << "https://www.test/mine.GIF?v=2" << int(Picture::GifAddress) << QByteArray();
        QTest::newRow("still address") << "https://www.test/mine.png" << int(Picture::StillAddress) << QByteArray();
    }
    void ownAnimatedAvatar()
    {
        QFETCH(QString, value);
        QFETCH(int, picture);
        QFETCH(QByteArray, bytes);
        // The own nick is "Nube" and the view gets "nube": whether a view is the own one is
        // decided without regard to case.
        scope().read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope().read(globalAvatarGifProvider).setGlobalAvatarGif(value);
        auto own = view(QStringLiteral("nube"));
        auto other = view(QStringLiteral("bruma"));
        QCOMPARE(int(own->picture()), picture);
        QCOMPARE(own->pictureBytes(), bytes);
        // A data address is shown from its bytes, so the address is compared only in the rows that
        // are shown from an address.
        if (picture == int(Picture::GifAddress) || picture == int(Picture::StillAddress))
            QCOMPARE(own->pictureUrl(), value);
        if (picture == int(Picture::NoPicture))
            QCOMPARE(own->glyphText(), QStringLiteral("N"));
        // Reads the bytes repeatedly, as a view that repaints would. The count below may be 0, for
        // the rows without a data address, but must not grow with the reads.
        for (int i = 0; i < 3; ++i)
            own->pictureBytes();
        QVERIFY(own->dataDecodes() <= 1);
        // No lookup was answered, so any picture here could only have come from the own avatar
        // setting.
        QCOMPARE(other->picture(), Picture::NoPicture);
    }

    // A new own animated avatar clears what the own views showed and
    // reloads; other nicks' views are not touched.
    void ownGifChangeClears()
    {
        scope().read(currentNicknameProvider).set(QStringLiteral("Nube"));
        auto own = view(QStringLiteral("Nube"));
        auto other = view(QStringLiteral("Bruma"));
        // view() settles before it returns, so ask 0 belongs to `own` and ask 1 to `other`.
        _lookup.answer(0, kPicture);
        _lookup.answer(1, kPicture);
        // Brings the own view to its fallback, so that the change below has a mark to clear. If
        // `defaultTried` stayed set, the new avatar would lose its own chance to fall back.
        own->pictureFailed(kPicture);
        QVERIFY(own->defaultTried());
        const qsizetype asked = _lookup.asks.size();

        const QString mine = QStringLiteral("https://www.test/mine.gif");
        scope().read(globalAvatarGifProvider).setGlobalAvatarGif(mine);
        // Checked before settle(): the old address is dropped and the new one shown at once, while
        // the new lookup is still only scheduled.
        QVERIFY(!own->resolvedAddress());
        QVERIFY(!own->defaultTried());
        QCOMPARE(own->pictureUrl(), mine);
        settle();
        // One more ask, and for Nube: the other view has not reloaded.
        QCOMPARE(_lookup.asks.size(), asked + 1);
        QCOMPARE(_lookup.asks.last().nick, QStringLiteral("Nube"));
        QCOMPARE(other->pictureUrl(), kPicture);
    }

    // A refresh stamp for the nick reloads while the picture stays on
    // screen; a stamp for another nick does nothing.
    void refreshStampReloadsWithoutBlanking()
    {
        auto state = view(QStringLiteral("Bruma"));
        _lookup.answerLast(kPicture);
        auto& refresh = scope().read(avatarRefreshProvider);

        refresh.refreshAvatar(QStringLiteral("otra"));
        settle();
        QCOMPARE(_lookup.asks.size(), 1);

        // The stamp is for "BRUMA" and the view shows "Bruma", so stamps are matched without
        // regard to case.
        refresh.refreshAvatar(QStringLiteral("BRUMA"));
        QCOMPARE(state->pictureUrl(), kPicture);
        settle();
        QCOMPARE(_lookup.asks.size(), 2);
        // The second lookup is now under way and unanswered, and the old picture must still be
        // there. It changes only when the new answer comes.
        QCOMPARE(state->pictureUrl(), kPicture);
        const QString fresh = kPicture + QStringLiteral("&v=2");
        _lookup.answerLast(fresh);
        QCOMPARE(state->pictureUrl(), fresh);
    }

    // A changed animated-avatar preference reloads with the new value.
    void preferenceChangeReloads()
    {
        auto state = view(QStringLiteral("Bruma"));
        // In a fresh scope animated avatars are on, so switching them off below is a real change.
        QVERIFY(_lookup.asks.last().preferAnimated);
        _lookup.answerLast(kPicture);
        scope().read(messageFormatPreferencesProvider).setEnableAnimatedAvatars(false);
        settle();
        QCOMPARE(_lookup.asks.size(), 2);
        QVERIFY(!_lookup.asks.last().preferAnimated);
    }

    // Another nick's newly published hash drops that nick's cached lookups
    // once, however many views show it, and every view reloads.
    void publishedHashChangeInvalidates()
    {
        // Two views of one nick in different case. Both must react to the change, but the cache
        // may be emptied only once for the two.
        auto a = view(QStringLiteral("Bruma"));
        auto b = view(QStringLiteral("bruma"));
        QCOMPARE(_lookup.asks.size(), 2);

        publish(QStringLiteral("bruma"), QStringLiteral("h1"), std::nullopt);
        // Checked before settle(): the cached lookups are dropped before the reloads go out,
        // otherwise the reloads could be answered from the old entry.
        QCOMPARE(_lookup.invalidated.size(), 1);
        settle();
        QCOMPARE(_lookup.asks.size(), 4);

        // The hash is the same and only the presence is new, so there is nothing to drop and
        // nothing to load again.
        publish(QStringLiteral("bruma"), QStringLiteral("h1"), QStringLiteral("online"));
        settle();
        QCOMPARE(_lookup.invalidated.size(), 1);
        QCOMPARE(_lookup.asks.size(), 4);

        publish(QStringLiteral("bruma"), QStringLiteral("h2"), std::nullopt);
        QCOMPARE(_lookup.invalidated.size(), 2);
        settle();
        QCOMPARE(_lookup.asks.size(), 6);

        publish(QStringLiteral("otra"), QStringLiteral("h9"), std::nullopt);
        settle();
        QCOMPARE(_lookup.asks.size(), 6);
    }

    // Away replaces the presence dot; presence words outside the four
    // known ones show none; the own presence comes from the settings.
    void presenceAndAway_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<bool>("away");
        QTest::addColumn<int>("status");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("diameter");
        // The dot is 0.3 of the size, 0.3 * 40 = 12, and the away badge 0.32 of it, 0.32 * 40 =
        // 12.8.
        QTest::newRow("online") << false << "online" << false << int(Status::Presence) << QColor(0xFF4CAF50) << 12.0;
        QTest::newRow("absent") << false << "absent" << false << int(Status::Presence) << QColor(0xFFFF9800) << 12.0;
        QTest::newRow("offline") << false << "offline" << false << int(Status::Presence) << QColor(0xFF9E9E9E) << 12.0;
        // A word that is not known gives an invalid colour, and the diameter stays at the dot's 12
        // because it grows only with away.
        QTest::newRow("unknown word") << false << "busy" << false << int(Status::NoStatus) << QColor() << 12.0;
        // Away has the same orange as "absent", so the status and the larger diameter are what
        // tell the two apart here.
        QTest::newRow("away over the dot") << false << "online" << true << int(Status::Away) << QColor(0xFFFF9800)
                                           << 12.8;
        QTest::newRow("own dnd") << true << "dnd" << false << int(Status::Presence) << QColor(0xFFF44336) << 12.0;
    }
    void presenceAndAway()
    {
        QFETCH(bool, own);
        QFETCH(QString, presence);
        QFETCH(bool, away);
        QFETCH(int, status);
        QFETCH(QColor, color);
        QFETCH(qreal, diameter);
        scope().read(currentNicknameProvider).set(QStringLiteral("Nube"));
        const QString nick = own ? QStringLiteral("Nube") : QStringLiteral("Bruma");
        auto state = view(nick);
        // Attached after view() has returned, so signals from building the view are not counted.
        QSignalSpy looks(state.get(), &UserAvatarState::lookChanged);
        if (own)
            scope().read(notificationSettingsProvider).update({ .presenceStatus = presence });
        else
            publish(nick.toLower(), std::nullopt, presence);
        if (away)
            scope().read(whoisProvider)._onWhoisReceived(WhoisInfo(nick, { .isAway = true }));
        QCOMPARE(int(state->status()), status);
        QCOMPARE(state->statusColor(), color);
        QCOMPARE(state->statusDiameter(), diameter);
        // A status that can be seen must have announced itself, or the view would not repaint. The
        // unknown word changes nothing on screen and must stay silent.
        QCOMPARE(looks.isEmpty(), status == int(Status::NoStatus));

        // Another nick's changes leave this view alone.
        looks.clear();
        publish(QStringLiteral("otra"), std::nullopt, QStringLiteral("dnd"));
        scope().read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("otra"), { .isAway = true }));
        QVERIFY(looks.isEmpty());
    }

    // Role badges and rings: `showRing` wins, a square gets none, robots
    // turn in gold, a mode gives a still ring of its colour.
    void roleBadgeAndRing_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("showRing");
        QTest::addColumn<QColor>("ringColor");
        QTest::addColumn<bool>("square");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<int>("ring");
        QTest::addColumn<QColor>("paint");
        const QColor none;
        QTest::newRow("voice") << "+" << false << none << false << false << "🎙️" << int(Ring::Still)
                               << QColor(0xFF40C4FF);
        QTest::newRow("owner") << "~" << false << none << false << false << "👑" << int(Ring::Still)
                               << QColor(0xFFFF5252);
        QTest::newRow("admin") << "&" << false << none << false << false << "👑" << int(Ring::Still)
                               << QColor(0xFFFF5252);
        QTest::newRow("oper") << "@" << false << none << false << false << "⚡" << int(Ring::Still)
                              << QColor(0xFF2196F3);
        QTest::newRow("half") << "%" << false << none << false << false << "🎵" << int(Ring::Still)
                              << QColor(0xFF4CAF50);
        QTest::newRow("shield") << "!" << false << none << false << false << "🛡️" << int(Ring::Still)
                                << QColor(0xFFFFD740);
        // A sign that is not known still gets a ring, in the colour used for voice, but no badge.
        QTest::newRow("unknown prefix") << "*" << false << none << false << false << "" << int(Ring::Still)
                                        << QColor(0xFF40C4FF);
        QTest::newRow("no prefix") << "" << false << none << false << false << "" << int(Ring::NoRing) << none;
        // The robot's gold gives way too: with `showRing` and no colour given, the ring is cyan.
        QTest::newRow("showRing wins over square") << "@" << true << none << true << true << "⚡"
                                                   << int(Ring::Spinning) << QColor(0xFF00BCD4);
        QTest::newRow("showRing colour") << "" << true << QColor(Qt::magenta) << false << false << ""
                                         << int(Ring::Spinning) << QColor(Qt::magenta);
        // Being square removes the robot's ring as well as the mode's, but the badge stays.
        QTest::newRow("square: none") << "@" << false << none << true << true << "⚡" << int(Ring::NoRing) << none;
        QTest::newRow("robot gold") << "@" << false << none << false << true << "⚡" << int(Ring::Spinning)
                                    << QColor(0xFFFFD700);
    }
    void roleBadgeAndRing()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, showRing);
        QFETCH(QColor, ringColor);
        QFETCH(bool, square);
        QFETCH(bool, robot);
        QFETCH(QString, emoji);
        QFETCH(int, ring);
        QFETCH(QColor, paint);
        auto state = view(QStringLiteral("Bruma"), [&](UserAvatarState& s) {
            s.setRolePrefix(prefix);
            s.setShowRing(showRing);
            s.setRingColor(ringColor);
            s.setSquare(square);
            s.setIsRobot(robot);
        });
        QCOMPARE(state->roleEmoji(), emoji);
        QCOMPARE(int(state->ring()), ring);
        QCOMPARE(state->ringPaint(), paint);
        // The badge is 0.42 of the size, 0.42 * 40 = 16.8, whatever the prefix, even when there is
        // no badge to show.
        QCOMPARE(state->roleDiameter(), 16.8);
        QCOMPARE(state->cornerRadius(), square ? 0.28 * 40 : 20.0);
    }

    // What the caller leaves out takes the avatar's own frame: a white
    // border at 0.9, 2 px, and a black shadow at 0.35, 2 px down, blur 6;
    // a caller may ask for no shadow at all.
    void frameDefaults_data()
    {
        QTest::addColumn<QColor>("border");
        QTest::addColumn<bool>("noShadow");
        QTest::addColumn<QColor>("shadow");
        QTest::addColumn<QColor>("wantBorder");
        QTest::addColumn<qreal>("wantBorderWidth");
        QTest::addColumn<bool>("shadowShown");
        QTest::addColumn<QColor>("wantShadow");
        QTest::addColumn<QPointF>("wantOffset");
        QTest::addColumn<qreal>("wantBlur");
        // Opacities as bytes: 0.9 * 255 = 229.5, rounded to 230, and for the shadow 0.35 * 255 =
        // 89.25, rounded to 89.
        const QColor white(255, 255, 255, 230);
        const QColor black(0, 0, 0, 89);
        const QColor gold(255, 215, 0, 153);
        const QColor glow(33, 150, 243, 102);
        // The set-up below always passes a width of 1.5, an offset of 1 and a blur of 4. Without a
        // valid colour they are ignored, so this row expects 2, 2 and 6: the colour decides
        // whether the caller's whole group counts.
        QTest::newRow("nothing given") << QColor() << false << QColor() << white << 2.0 << true << black
                                       << QPointF(0, 2) << 6.0;
        QTest::newRow("border and shadow given") << gold << false << glow << gold << 1.5 << true << glow
                                                 << QPointF(0, 1) << 4.0;
        // Turning the shadow off changes only whether it is shown; the frame still reports its
        // default colour, offset and blur.
        QTest::newRow("no shadow") << QColor() << true << QColor() << white << 2.0 << false << black << QPointF(0, 2)
                                   << 6.0;
    }
    void frameDefaults()
    {
        QFETCH(QColor, border);
        QFETCH(bool, noShadow);
        QFETCH(QColor, shadow);
        QFETCH(QColor, wantBorder);
        QFETCH(qreal, wantBorderWidth);
        QFETCH(bool, shadowShown);
        QFETCH(QColor, wantShadow);
        QFETCH(QPointF, wantOffset);
        QFETCH(qreal, wantBlur);
        auto state = view(QStringLiteral("Bruma"), [&](UserAvatarState& s) {
            // An invalid colour is how "not given" is passed. The values are set by name, and
            // setProperty() turns a misspelt name into a dynamic property without an error, so a
            // typing mistake shows only in the comparisons below.
            s.setProperty("borderColor", border);
            s.setProperty("borderWidth", 1.5);
            s.setProperty("noShadow", noShadow);
            s.setProperty("shadowColor", shadow);
            s.setProperty("shadowOffset", QPointF(0, 1));
            s.setProperty("shadowBlur", 4.0);
            s.setProperty("gradientFrom", QColor(Qt::red));
        });
        QCOMPARE(state->frameBorderColor(), wantBorder);
        QCOMPARE(state->frameBorderWidth(), wantBorderWidth);
        QCOMPARE(state->shadowShown(), shadowShown);
        QCOMPARE(state->frameShadowColor(), wantShadow);
        QCOMPARE(state->frameShadowOffset(), wantOffset);
        QCOMPARE(state->frameShadowBlur(), wantBlur);
        // Only the start of the gradient was given, so its end takes the same colour and the
        // background is plain red.
        QCOMPARE(state->backgroundTo(), QColor(Qt::red));
    }

    // The frame reaches the view as shared pictures: the shadow and the
    // background under the picture, the border over it, each painted from
    // its address alone, and equal looks share one address.
    void framePictures_data()
    {
        QTest::addColumn<bool>("square");
        QTest::addColumn<bool>("noShadow");
        QTest::newRow("disc with shadow") << false << false;
        QTest::newRow("rounded square with shadow") << true << false;
        QTest::newRow("disc, no shadow") << false << true;
    }
    void framePictures()
    {
        QFETCH(bool, square);
        QFETCH(bool, noShadow);
        // Kept in a variable because the second view below must get exactly the same look.
        const auto setUp = [&](UserAvatarState& s) {
            s.setSquare(square);
            s.setProperty("noShadow", noShadow);
            s.setProperty("gradientFrom", QColor(Qt::red));
        };
        auto state = view(QStringLiteral("Bruma"), setUp);
        QCOMPARE(state->frameBackSource().scheme(), QStringLiteral("image"));
        QCOMPARE(state->frameBackSource().host(), QString::fromLatin1(AvatarFrameImageProvider::kProviderId));
        // The id is the address's path without its leading slash, and the second argument is the
        // scale. Painting from the id alone shows that the address carries the whole look.
        const auto paint = [](const QUrl& url) { return avatar_frame::paint(url.path().mid(1), 1); };
        // The room around the box for the shadow to spread into. Without a shadow it is 0 and the
        // picture is just the box.
        const qreal pad = state->frameBackPad();
        QCOMPARE(pad > 0, !noShadow);
        const QImage back = paint(state->frameBackSource());
        QCOMPARE(back.size(), QSize(40 + 2 * pad, 40 + 2 * pad));
        // Takes coordinates of the box, so a negative y lies in the shadow's margin above it. The
        // point (4, 4) tells the shapes apart: it is about 22 px from the centre, outside the
        // disc's radius of 20, but within the square's corner arc of radius 11.2.
        const auto at = [&](const QImage& image, qreal x, qreal y) { return image.pixelColor(int(pad + x), int(pad + y)); };
        QCOMPARE(at(back, 20, 20), QColor(Qt::red));
        // Inside a square's corner, outside a disc's.
        QCOMPARE(at(back, 4, 4) == QColor(Qt::red), square);
        // The shadow falls below the box, not above it.
        if (!noShadow) {
            // Row 43 is just under the box, which ends at 40, and row -3 the same distance above
            // it. The shadow's shift downwards makes the difference.
            QVERIFY(at(back, 20, 43).alpha() > 0);
            QCOMPARE(at(back, 20, -3).alpha(), 0);
        } else {
            // With no padding the box fills the picture: row 38 is still inside the disc, while
            // its corner is empty.
            QCOMPARE(at(back, 20, 38).alpha(), 255);
            QCOMPARE(at(back, 0, 0).alpha(), 0);
        }

        const QImage border = paint(state->frameBorderSource());
        QCOMPARE(border.size(), QSize(40, 40));
        // The border is 2 px wide and drawn inwards, so row 1 has its full colour and row 3 is
        // already clear. The border lies over the picture, so anything painted further in would
        // cover the avatar.
        QCOMPARE(border.pixelColor(20, 1), QColor(255, 255, 255, 230));
        QCOMPARE(border.pixelColor(20, 3).alpha(), 0);
        QCOMPARE(border.pixelColor(20, 20).alpha(), 0);

        // Twice the scale, twice the pixels.
        QCOMPARE(avatar_frame::paint(state->frameBorderSource().path().mid(1), 2).size(), QSize(80, 80));

        // Another nick with the same look must give the same addresses, so the nick may not be
        // part of them; otherwise every user would need pictures of their own.
        auto same = view(QStringLiteral("Otro"), setUp);
        QCOMPARE(same->frameBackSource(), state->frameBackSource());
        QCOMPARE(same->frameBorderSource(), state->frameBorderSource());
        same->setProperty("gradientFrom", QColor(Qt::blue));
        QVERIFY(same->frameBackSource() != state->frameBackSource());
    }

    // A frame that draws nothing has no picture, and an address that names
    // no look paints nothing.
    void emptyFrames()
    {
        auto state = view(QStringLiteral("Bruma"), [](UserAvatarState& s) {
            s.setProperty("noShadow", true);
            // The colour must be given for the zero width to count, since without one the default
            // border of 2 px would be drawn.
            s.setProperty("borderColor", QColor(Qt::white));
            s.setProperty("borderWidth", 0.0);
        });
        QVERIFY(state->frameBackSource().isEmpty());
        QVERIFY(state->frameBorderSource().isEmpty());
        // In turn: nothing, a kind alone, a missing field, a last field that is no number, a size
        // far too large, a size that is not a number, and an unknown kind. Each must give a null
        // picture instead of a guess or a huge allocation.
        for (const char* id : { "", "f", "b_40_20_ffffffff", "f_40_20_ff_ff_0_0_2_x", "b_99999_20_ffffffff_2",
                                "b_nan_20_ffffffff_2", "q_40_20_ffffffff_2" })
            QVERIFY2(avatar_frame::paint(QString::fromLatin1(id), 1).isNull(), id);
    }

    // Robots never ask the avatar service; the robot picture stands for
    // the robot's default icon, any other icon is drawn inside the ring.
    void robotsAndIcons_data()
    {
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("userIcon");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QUrl>("source");
        QTest::newRow("robot, no icon") << true << ""
                                        << "" << int(Glyph::Robot) << "" << QUrl();
        // The blanks are cut before the icon is compared with the robot's default.
        QTest::newRow("robot, robot emoji") << true << " 🤖 "
                                            << "" << int(Glyph::Robot) << "" << QUrl();
        QTest::newRow("robot, other emoji") << true << "🎲"
                                            << "" << int(Glyph::Text) << "🎲" << QUrl();
        // What follows "asset:" is a path among the program's resources, so "assets/..." becomes
        // "qrc:/assets/...".
        QTest::newRow("robot, asset") << true << "asset:assets/avatars/avatar_llorando.png"
                                      << "" << int(Glyph::Asset)
                                      << "" << QUrl(QStringLiteral("qrc:/assets/avatars/avatar_llorando.png"));
        QTest::newRow("address") << false << "https://www.test/i.png"
                                 << "" << int(Glyph::Network) << ""
                                 << QUrl(QStringLiteral("https://www.test/i.png"));
        QTest::newRow("custom glyph") << false << ""
                                      << "🦊" << int(Glyph::Text) << "🦊" << QUrl();
        // An icon passed to the view itself wins over the one kept for the nick.
        QTest::newRow("icon over custom glyph") << false << "🐝"
                                                << "🦊" << int(Glyph::Text) << "🐝" << QUrl();
    }
    void robotsAndIcons()
    {
        QFETCH(bool, robot);
        QFETCH(QString, icon);
        QFETCH(QString, userIcon);
        QFETCH(int, glyph);
        QFETCH(QString, text);
        QFETCH(QUrl, source);
        // Stored under the nick in lower case while the view is given "Bruma", and stored before
        // the view is made, so it is there from the first look.
        if (!userIcon.isEmpty())
            scope().read(userIconsProvider).setIcon(QStringLiteral("bruma"), userIcon);
        auto state = view(QStringLiteral("Bruma"), [&](UserAvatarState& s) {
            s.setIsRobot(robot);
            s.setIcon(icon);
        });
        // Holds in both directions: robots ask nothing, and the other rows still look for a
        // picture although they have an icon to show.
        QCOMPARE(_lookup.asks.isEmpty(), robot);
        QCOMPARE(int(state->glyph()), glyph);
        QCOMPARE(state->glyphText(), text);
        QCOMPARE(state->glyphSource(), source);
        QCOMPARE(state->glyphDecodeWidth(), 120);
        if (robot)
            QCOMPARE(state->ring(), Ring::Spinning);
        // A glyph picture that fails shows the initial.
        state->glyphImageFailed();
        // Only glyphs loaded from a picture can fail, so only these rows expect the change from no
        // text to the nick's initial.
        if (glyph == int(Glyph::Asset) || glyph == int(Glyph::Network))
            QCOMPARE(state->glyphText(), QStringLiteral("B"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its generated meta-object code is included
// after it, where the full definition can be seen.
WL_TEST_MAIN(TstUserAvatarState)
#include "tst_user_avatar_state.moc"
