// The emoji view's chain: the glyph first (or our own packaged picture),
// a host's picture only once it has arrived, the text when there is no
// picture; a failing host left alone for its rest time (manual clock,
// against a local HTTPS server); our own GIFs played on the one shared
// picture tick; the QML view itself.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "qml_test_engine.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/emoji_service.h"
#include "services/shared_ticker.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_image.h"
#include "views/emoji_remote_images.h"
#include "views/paced_gif_image.h"

#include "../providers/scope_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "emoji_test_helpers.h"
#include "test_gif.h"

using namespace emoji_test;

namespace {

// Both keys move together: offlineSettings() empties the two of them and Hosts points the two of
// them at one local server, so a test sees either no image host or only its own.
const QStringList kImageHostKeys = { QStringLiteral("emoji/noto_host"), QStringLiteral("emoji/cdn_host") };

// Image hosts switched off: an empty host means "off", so no test reaches
// out. `off` says whether the settings took it.
DeploymentSettings offlineSettings(bool* off)
{
    // Starts from default settings, not from the ones in force, so nothing an earlier test
    // installed carries over into the result.
    DeploymentSettings settings;
    *off = true;
    // The old value of *off stands last in the chain on purpose. Were it first, a failure on the
    // first key would short-circuit the second set() and leave that host switched on. One refused
    // key makes the result false for good, because each later pass is combined with it.
    for (const QString& key : kImageHostKeys)
        *off = settings.set(key, QString()) && settings.value(key).isEmpty() && *off;
    return settings;
}

// Builds a single EmojiImage from inline QML and hands it to the caller, or returns null after
// logging the component's errors. The component is local and gone on return, but the engine must
// outlive the view, so callers declare the engine first.
std::unique_ptr<QObject> loadView(QQmlEngine& engine, const QString& emoji, qreal size)
{
    prepareQmlEngine(engine);
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\nimport Wyrmlight.Controls\nEmojiImage { }").toUtf8(),
                      QUrl(QStringLiteral("qrc:/tst_emoji_image.qml")));
    // The emoji and size go in as initial properties, before creation completes, so the view does
    // not first come up with its defaults and then change.
    std::unique_ptr<QObject> view(component.createWithInitialProperties({ { QStringLiteral("emoji"), emoji }, { QStringLiteral("size"), size } }));
    if (!view)
        qWarning().noquote() << component.errorString();
    return view;
}

// Kept without a scheme because the same path is used in two spellings: QUrl wants "qrc:/" in
// front of it (ownStill) and QFile wants ":/" (resourceBytes).
const QString kOwn = QStringLiteral("assets/emoji_animated_noto/");

// The still twin shares the GIF's base name: "pato_antipatos" gives
// qrc:/assets/emoji_animated_noto/pato_antipatos.png, next to pato_antipatos.gif.
QUrl ownStill(const QString& id)
{
    return QUrl(QStringLiteral("qrc:/") + kOwn + id + QStringLiteral(".png"));
}

// Gives empty bytes when the resource cannot be opened, so a caller that needs a real picture has
// to check the content too, as animation() does with looksLikeGif().
QByteArray resourceBytes(const QString& path)
{
    QFile file(QStringLiteral(":/") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The shortcodes of our own pictures, every alias.
QStringList ownPictureCodes()
{
    // A value that is not a code point names a packaged picture. Aliases are kept as separate
    // entries, so several codes may lead to the same GIF. Sorting makes the order independent of
    // how the map iterates.
    QStringList codes;
    for (auto it = EmojiService::animatedEmojiMap().cbegin(); it != EmojiService::animatedEmojiMap().cend(); ++it)
        if (!isCodePointValue(it.value()))
            codes.append(it.key());
    codes.sort();
    return codes;
}

// Walks the visual tree through childItems(), depth first. Items created by a Repeater or a Loader
// hang in that tree but need not be QObject descendants of the root, so findChildren() could miss
// them.
void collectGifs(QQuickItem* item, QList<PacedGifImage*>& out)
{
    if (auto* gif = qobject_cast<PacedGifImage*>(item))
        out.append(gif);
    for (QQuickItem* child : item->childItems())
        collectGifs(child, out);
}

// A null root, or one that is not a QQuickItem, gives an empty list instead of failing.
QList<PacedGifImage*> gifsUnder(QObject* root)
{
    QList<PacedGifImage*> out;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        collectGifs(item, out);
    return out;
}

} // namespace

// Every test function and data row starts with hosts switched off, a new remote-picture store and
// a clock that moves only when told to. A test that wants a host creates a Hosts object, which
// replaces the offline settings until cleanup() runs.
class TestEmojiImage : public QObject {
    Q_OBJECT

private slots:
    // The store is built on the manual clock, so the clock comes first. setInstance() receives a
    // plain pointer while _images keeps ownership, which is why cleanup() has to undo it.
    void init()
    {
        _clock = std::make_unique<ManualTimeSource>();
        _images = std::make_unique<EmojiRemoteImages>(*_clock);
        EmojiRemoteImages::setInstance(_images.get());
        bool off = false;
        DeploymentSettings::setInstance(offlineSettings(&off));
        QVERIFY(off);
    }
    // The order matters: the global pointer is cleared before the store it points to is destroyed,
    // and the store goes before the clock it was built with. Default settings come back last,
    // which also drops the address of a test's local server.
    void cleanup()
    {
        EmojiRemoteImages::setInstance(nullptr);
        _images.reset();
        _clock.reset();
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // With an empty host setting an address shrinks to its bare path, without scheme or host. The
    // two "host off" rows make sure such a leftover is not taken for something to download, and
    // neither is a file or a packaged asset.
    void isRemoteAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("remote");
        QTest::newRow("https") << "https://fonts.example.test/s/e/notoemoji/latest/1f600/512.gif" << true;
        QTest::newRow("http with port") << "http://127.0.0.2:8080/x.png" << true;
        QTest::newRow("host off: bare path") << "/s/e/notoemoji/latest/1f600/512.gif" << false;
        QTest::newRow("host off, owner kept") << "/gh/orbelnet/emoji/whatsapp/1f600.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("asset") << "assets/emoji_animated_noto/pato.gif" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isRemoteAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, remote);
        QCOMPARE(EmojiRemoteImages::isRemoteAddress(QUrl(address)), remote);
    }

    void emptyHostsAskNothing()
    {
        bool off = false;
        DeploymentSettings::setInstance(offlineSettings(&off));
        QVERIFY(off);
        // The plan is worked out without a view and without a request. With no remote address left
        // it must still hold a glyph, or the view would have nothing but text to show for an emoji
        // the font can draw.
        const EmojiImageState::Plan plan = EmojiImageState::plan(QStringLiteral(":ghost:"));
        QVERIFY(plan.remote.isEmpty());
        QVERIFY(plan.glyph.has_value());
    }

    // What a view shows before any host answers.
    void shown_data()
    {
        // Each row gives what the view settles on with both hosts off: a picture, or else the
        // exact text. Characters that the tables know but the font lacks come out as their
        // shortcode (U+1FA89 becomes ":harp:"), while an unknown input, even a lone surrogate, is
        // shown unchanged.
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("text"); // when no picture
        QTest::newRow("characters") << characters({ 0x1F47B }) << true << "";
        QTest::newRow("characters with selector") << characters({ 0x2764, 0xFE0F }) << true << "";
        QTest::newRow("shortcode") << ":ghost:" << true << "";
        QTest::newRow("shortcode in capitals") << ":GHOST:" << true << "";
        QTest::newRow("shortcode needing the selector dropped") << ":warm_smile:" << true << "";
        QTest::newRow("shortcode the font lacks") << ":harp:" << false << ":harp:";
        QTest::newRow("characters the font lacks") << characters({ 0x1FA89 }) << false << ":harp:";
        QTest::newRow("unknown shortcode") << ":no_such_emoji:" << false << ":no_such_emoji:";
        QTest::newRow("plain text") << "hola" << false << "hola";
        // A digit can start a keycap sequence, but alone it is ordinary text and must not be
        // turned into a picture.
        QTest::newRow("digit") << "1" << false << "1";
        QTest::newRow("empty") << "" << false << "";
        // Not in the tables, but one colour glyph of the font: its picture.
        QTest::newRow("selector inside the value") << characters({ 0x1F636, 0x200D, 0x1F32B, 0xFE0F }) << true << "";
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << false << QString(QChar(0xDC00));
    }
    void shown()
    {
        QFETCH(QString, emoji);
        QFETCH(bool, picture);
        QFETCH(QString, text);
        EmojiImageState state;
        state.setSize(40);
        state.setEmoji(emoji);
        // Text and picture exclude each other. The empty string counts as text, with an empty
        // source and an empty text.
        QCOMPARE(state.showsText(), !picture);
        if (picture) {
            QCOMPARE(state.source().scheme(), QStringLiteral("image"));
            // The address is resolved through the provider and its pixels counted, since a
            // well-formed address could still lead to a blank tile.
            QVERIFY(opaquePixels(provided(state.source(), 40)) > 0);
        } else {
            QVERIFY(state.source().isEmpty());
            QCOMPARE(state.text(), text);
        }
    }

    // Offline, every row of the tables gives a tile: a picture, or (only
    // for the rows the font lacks) the shortcode.
    void offlineEveryRowHasATile()
    {
        for (const auto& [code, value] : allRows()) {
            EmojiImageState state;
            state.setSize(40);
            state.setEmoji(code);
            const EmojiImageState::Plan plan = EmojiImageState::plan(code);
            // Rows with a packaged picture are judged by their asset path alone and skip the glyph
            // checks below. The table value may be the full path or only the name without ".gif",
            // so both forms are accepted.
            if (!plan.assets.isEmpty()) {
                // Our own pictures: the packaged file, its ".png" twin.
                QVERIFY2(plan.assets.first() == value || plan.assets.first().endsWith(value + QStringLiteral(".gif")),
                         qPrintable(code));
                // Showing text is accepted here only for a row with no glyph whose packaged file
                // is absent. If the file exists, or a glyph can stand in, the row must give a
                // picture.
                QVERIFY2(plan.glyph || !state.showsText() || !QFile::exists(EmojiImageState::assetResource(plan.assets.first())),
                         qPrintable(code));
                continue;
            }
            // This works in both directions: a code on the missing list must show its shortcode,
            // and a code off the list must draw something. A font or table change that moves a
            // code from one group to the other therefore needs kMissingFromFont updated as well.
            if (kMissingFromFont.contains(code)) {
                QVERIFY2(state.showsText(), qPrintable(code));
                QCOMPARE(state.text(), code);
                continue;
            }
            QVERIFY2(!state.showsText(), qPrintable(code));
            QVERIFY2(opaquePixels(provided(state.source(), 40)) > 0, qPrintable(code));
        }
    }

    // Offline, every entry of the picker's catalogue gives a non-empty tile
    // as the picker hands it over (its characters, or the shortcode when it
    // has none); only the entries the font lacks show their shortcode.
    void offlineEveryCatalogueEntryHasATile()
    {
        int entries = 0;
        for (const EmojiCategory& category : EmojiService::getEmojisByCategory()) {
            for (const QString& code : category.codes) {
                ++entries;
                EmojiImageState state;
                state.setSize(40);
                // value_or(code) covers entries that have no characters of their own, such as
                // those that exist only as a packaged picture.
                state.setEmoji(EmojiService::getEmojiUnicode(code).value_or(code));
                if (state.showsText()) {
                    // Text is allowed for two kinds of entry: those the font lacks, and those
                    // whose plan rests on a packaged asset. The message joins category and code so
                    // that a failing entry can be found in the catalogue.
                    QVERIFY2(kMissingFromFont.contains(code) || !EmojiImageState::plan(code).assets.isEmpty(),
                             qPrintable(category.name + u' ' + code));
                    QVERIFY2(!state.text().isEmpty(), qPrintable(code));
                } else {
                    QVERIFY2(!state.source().isEmpty(), qPrintable(code));
                }
            }
        }
        // The exact total catches entries lost from or added to the catalogue, and keeps the loops
        // above from passing on an empty one. It has to be changed along with the catalogue.
        QCOMPARE(entries, 1267);
    }

    // The QML view: the engine gets the provider from the view itself.
    void qmlView_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("picture");
        QTest::newRow("glyph") << characters({ 0x1F47B }) << true;
        QTest::newRow("shortcode the font lacks") << ":harp:" << false;
        QTest::newRow("text") << "hola" << false;
    }
    void qmlView()
    {
        QFETCH(QString, emoji);
        QFETCH(bool, picture);
        ScopeFixture fx;
        ProviderScope::setRoot(fx.scope.get());
        // Declared after the fixture and before the engine and view, so at the end of the test the
        // view and engine go first, then the root is cleared, and only then is the scope it
        // pointed to destroyed. An early return from a failed check follows the same order.
        auto clearRoot = qScopeGuard([] { ProviderScope::setRoot(nullptr); });
        QQmlEngine engine;
        std::unique_ptr<QObject> view = loadView(engine, emoji, 32);
        QVERIFY(view);
        QVERIFY(engine.imageProvider(QStringLiteral("emoji")));
        // The children are found by object name, so renaming them in the QML view breaks these
        // lookups. Both exist in every state, and only their visibility changes.
        auto* image = view->findChild<QQuickItem*>(QStringLiteral("emojiPicture"));
        auto* text = view->findChild<QQuickItem*>(QStringLiteral("emojiText"));
        QVERIFY(image && text);
        QCOMPARE(image->isVisible(), picture);
        QCOMPARE(text->isVisible(), !picture);
        // The view takes its implicit width from the asked size even when it shows text, so a
        // missing picture does not shift the layout around it.
        QCOMPARE(view->property("implicitWidth").toReal(), 32.0);
        if (picture) {
            QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
            QCOMPARE(image->property("implicitWidth").toReal(), 32.0);
        } else {
            QCOMPARE(text->property("text").toString(), emoji);
        }
    }

    // --- our own animated pictures ---

    // Our own pictures play their packaged GIF over the ".png" twin; every
    // other emoji, the hosts' animated ones included, shows a still.
    void animation_data()
    {
        // A row with a GIF also names the still beneath it. ":DUCK:" shows that an alias in
        // capitals reaches pato_antipatos, and ":check_mark:" shows that an emoji whose animation
        // comes from a host falls back to the font's glyph when the hosts are off.
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("gif");   // the packaged GIF played; empty: none
        QTest::addColumn<QString>("still"); // the still's address; "glyph": the font's; empty: the text
        QTest::newRow("zarpi") << ":zarpi:" << kOwn + "zarpi_1000.gif" << ownStill("zarpi_1000").toString();
        QTest::newRow("alias in capitals") << ":DUCK:" << kOwn + "pato_antipatos.gif" << ownStill("pato_antipatos").toString();
        QTest::newRow("spain") << ":espana:" << kOwn + "spain_37163.gif" << ownStill("spain_37163").toString();
        QTest::newRow("host GIF, hosts off") << ":check_mark:"
                                             << ""
                                             << "glyph";
        QTest::newRow("glyph") << characters({ 0x1F47B }) << ""
                               << "glyph";
        QTest::newRow("text") << "hola"
                              << ""
                              << "";
    }
    void animation()
    {
        QFETCH(QString, emoji);
        QFETCH(QString, gif);
        QFETCH(QString, still);
        EmojiImageState state;
        state.setSize(32);
        state.setEmoji(emoji);
        QCOMPARE(state.showsAnimation(), !gif.isEmpty());
        if (!gif.isEmpty()) {
            // The GIF check comes before the comparison, because two empty byte arrays would also
            // compare equal.
            QVERIFY(PacedGifImage::looksLikeGif(state.animation()));
            QCOMPARE(state.animation(), resourceBytes(gif));
        } else {
            QVERIFY(state.animation().isEmpty());
        }
        // A provider id beginning with "g/" means a glyph drawn from the font. Only the prefix is
        // compared, as the rest of the id depends on the characters.
        if (still == QLatin1String("glyph"))
            QCOMPARE(providerId(state.source()).left(2), QStringLiteral("g/"));
        else
            QCOMPARE(state.source(), QUrl(still));
        // Text is the last resort, so it shows exactly when the row has neither a GIF nor a still.
        QCOMPARE(state.showsText(), gif.isEmpty() && still.isEmpty());
    }

    void assetAnimation_data()
    {
        // The path must start at "assets/": the same file name without that folder is refused, as
        // is the PNG twin of a real GIF. Each refusal gives empty bytes and not the content of
        // some other file.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("gif");
        QTest::newRow("packaged GIF") << kOwn + "bacteria_14871.gif" << true;
        QTest::newRow("its still") << kOwn + "bacteria_14871.png" << false;
        QTest::newRow("missing") << kOwn + "no_such_picture.gif" << false;
        QTest::newRow("not an asset path") << "emoji_animated_noto/bacteria_14871.gif" << false;
        QTest::newRow("empty") << "" << false;
    }
    void assetAnimation()
    {
        QFETCH(QString, path);
        QFETCH(bool, gif);
        // Copies of a QByteArray share one buffer, so comparing constData() of two calls tells
        // whether the second came from the cache or was read again, which comparing the contents
        // could not tell.
        const QByteArray bytes = EmojiImageState::assetAnimation(path);
        QCOMPARE(PacedGifImage::looksLikeGif(bytes), gif);
        QCOMPARE(bytes.isEmpty(), !gif);
        // Read once: every view of the picture holds the same bytes.
        if (gif)
            QCOMPARE(EmojiImageState::assetAnimation(path).constData(), bytes.constData());
    }

    // A GIF that cannot be played leaves its still; a still that cannot be
    // shown either leaves the text.
    void failedAnimationLeavesTheStill()
    {
        // Follows the chain down one step at a time: GIF, still, text. animationFailed() removes
        // only the GIF, and imageFailed() then removes the still. Setting another emoji clears
        // both failures.
        EmojiImageState state;
        state.setSize(32);
        state.setEmoji(QStringLiteral(":zarpi:"));
        QVERIFY(state.showsAnimation());
        // The spy is created after setEmoji(), so it counts only what the failures cause.
        QSignalSpy shown(&state, &EmojiImageState::shownChanged);
        state.animationFailed();
        QCOMPARE(shown.count(), 1);
        QVERIFY(!state.showsAnimation());
        QCOMPARE(state.source(), ownStill(QStringLiteral("zarpi_1000")));
        QVERIFY(!state.showsText());
        // Reporting the same failure twice must change nothing, so the signal count stays at 1 and
        // views are not asked to update for no reason.
        state.animationFailed();
        QCOMPARE(shown.count(), 1);
        state.imageFailed();
        QVERIFY(state.showsText());
        QCOMPARE(state.text(), QStringLiteral(":zarpi:"));
        // Another emoji starts afresh.
        state.setEmoji(QStringLiteral(":pato:"));
        QVERIFY(state.showsAnimation());
        QCOMPARE(state.source(), ownStill(QStringLiteral("pato_antipatos")));
    }

    // The QML view plays the GIF at the view's size over its still, and
    // falls back to the still when the GIF fails.
    void qmlViewPlaysOwnPicture()
    {
        ScopeFixture fx;
        ProviderScope::setRoot(fx.scope.get());
        auto clearRoot = qScopeGuard([] { ProviderScope::setRoot(nullptr); });
        QQmlEngine engine;
        std::unique_ptr<QObject> view = loadView(engine, QStringLiteral(":zarpi_hola:"), 32);
        QVERIFY(view);
        auto* image = view->findChild<QQuickItem*>(QStringLiteral("emojiPicture"));
        auto* loader = view->findChild<QQuickItem*>(QStringLiteral("emojiAnimation"));
        auto* text = view->findChild<QQuickItem*>(QStringLiteral("emojiText"));
        QVERIFY(image && loader && text);
        // The player is created by the Loader, so it is reached through the Loader's item
        // property. A QPointer is used because the player is destroyed later in this test, and the
        // pointer turning null is what proves it.
        QPointer<PacedGifImage> gif = qobject_cast<PacedGifImage*>(loader->property("item").value<QObject*>());
        QVERIFY(gif);
        // The still until the first frame is up.
        QVERIFY(image->isVisible());
        QVERIFY(!text->isVisible());
        QCOMPARE(image->property("source").toUrl(), ownStill(QStringLiteral("zarpi_hola_1001")));
        QCOMPARE(gif->bytes(), resourceBytes(kOwn + QStringLiteral("zarpi_hola_1001.gif")));
        // Runs what is already due on the manual clock without moving it. The frame may still need
        // the event loop to arrive, hence the retrying check that follows.
        fx.clock.fireDue();
        QTRY_VERIFY(!gif->frame().isNull());
        // The still gives way only now that a frame exists. Hiding it any earlier would leave the
        // tile blank while the GIF is being decoded.
        QVERIFY(!image->isVisible());
        // Three times the size, never wider than the picture.
        QCOMPARE(gif->frame().width(), qMin(PacedGifImage::kDecodeScale * 32, QImage::fromData(gif->bytes()).width()));

        // Bytes that are not a GIF: the still comes back, the player goes.
        gif->setBytes(QByteArray("GIF89a"));
        // The fall-back happens within setBytes(): the Loader is inactive and the still visible
        // without any waiting. Only the destruction of the player is deferred, so the last check
        // of this test has to wait for it.
        QVERIFY(!loader->property("active").toBool());
        QVERIFY(image->isVisible());
        QCOMPARE(image->property("source").toUrl(), ownStill(QStringLiteral("zarpi_hola_1001")));
        QVERIFY(!text->isVisible());
        QTRY_VERIFY(!gif);
    }

    // A screen full of animated tiles wakes the event loop through one
    // timer, the shared picture tick's; with no animated tile shown (none,
    // or all hidden) no timer runs.
    void oneTimerForEveryAnimatedTile()
    {
        ScopeFixture fx;
        ProviderScope::setRoot(fx.scope.get());
        auto clearRoot = qScopeGuard([] { ProviderScope::setRoot(nullptr); });
        SharedTicker& gifs = SharedTicker::gifs();
        // Timers are counted against this starting number, because the fixture may have others
        // pending that have nothing to do with emoji.
        const int timersBefore = fx.clock.pendingCount();
        const auto settle = [&fx] {
            // One pass can queue work for the next: a due timer may post an event, and that event
            // may create or release a tile. Deferred deletions are sent explicitly because
            // processEvents() alone does not promise to carry them out when called from a test
            // function.
            for (int i = 0; i < 5; ++i) {
                fx.clock.fireDue();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
        };

        const QStringList stills = { characters({ 0x1F47B }), QStringLiteral(":ghost:"), QStringLiteral(":check_mark:"), QStringLiteral("hola") };
        QStringList animated = ownPictureCodes();
        QVERIFY(animated.size() >= 34);
        // Doubling the list guarantees at least two views for each picture, which the
        // decoder-sharing check needs. With 34 codes that makes 68 animated tiles.
        animated += animated; // every picture twice

        QQmlEngine engine;
        prepareQmlEngine(engine);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Wyrmlight.Controls\n"
                                            "Item { property var emojis: []\n"
                                            "  Repeater { model: emojis; EmojiImage { emoji: modelData; size: 32 } } }"),
                          QUrl(QStringLiteral("qrc:/tst_emoji_image_tiles.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("emojis"), stills } }));
        QVERIFY2(root, qPrintable(component.errorString()));
        settle();
        // Tiles without a GIF create no player at all, so a screen of stills costs neither a
        // callback nor a timer.
        QVERIFY(gifsUnder(root.get()).isEmpty());
        QVERIFY(!gifs.isRunning());
        QCOMPARE(fx.clock.pendingCount(), timersBefore);

        root->setProperty("emojis", QVariant(animated + stills));
        settle();
        const QList<PacedGifImage*> views = gifsUnder(root.get());
        QCOMPARE(views.size(), animated.size());
        for (PacedGifImage* v : views) {
            QVERIFY(!v->frame().isNull());
            QVERIFY(v->_listening());
        }
        QVERIFY(gifs.isRunning());
        // There is one callback for each view but a single timer for them all. The next line
        // checks the timer side, so the event loop's wake-ups do not grow with the number of
        // tiles.
        QCOMPARE(gifs.callbackCount(), views.size());
        QCOMPARE(fx.clock.pendingCount(), timersBefore + 1);
        // Views of the same bytes share one decoder; other pictures do not.
        for (PacedGifImage* a : views)
            for (PacedGifImage* b : views)
                QCOMPARE(a->sharesDecoderWith(*b), a->bytes() == b->bytes());
        // Frames move on the tick, still through that one timer.
        QSignalSpy moved(views.first(), &PacedGifImage::frameShown);
        // A frame may last longer than one tick, so up to 20 ticks are tried and the loop ends at
        // the first frame change. settle() after each advance delivers the frame before the count
        // is looked at again.
        for (int i = 0; i < 20 && moved.isEmpty(); ++i) {
            fx.clock.advance(SharedTicker::kGifsPeriodMs);
            settle();
        }
        QVERIFY(!moved.isEmpty());
        QCOMPARE(fx.clock.pendingCount(), timersBefore + 1);

        // Hidden (a closed picker keeps its tiles): nothing animates.
        root->setProperty("visible", false);
        settle();
        // Hiding removes the players rather than pausing them, while the tiles themselves stay.
        // Showing the parent again builds as many players as before.
        QVERIFY(gifsUnder(root.get()).isEmpty());
        QVERIFY(!gifs.isRunning());
        QCOMPARE(fx.clock.pendingCount(), timersBefore);

        root->setProperty("visible", true);
        settle();
        QCOMPARE(gifsUnder(root.get()).size(), animated.size());
        QVERIFY(gifs.isRunning());

        // Only stills again.
        root->setProperty("emojis", QVariant(stills));
        // The animated tiles are released when the model changes, and settle() lets those
        // deletions finish. Without it their callbacks could still keep the ticker running.
        settle();
        QVERIFY(!gifs.isRunning());
        QCOMPARE(fx.clock.pendingCount(), timersBefore);
    }

    // --- a host's pictures (local HTTPS server, manual clock) ---

    void remotePictureReplacesTheGlyph()
    {
        // Must come before setEmoji(): it replaces the offline settings that init() installed, and
        // with those in force the plan would hold no address to ask.
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        // The body is a PNG although it is announced as image/gif, as pictureBytes() makes a
        // still. The content decides what is decoded, so the view gets a picture and no animation.
        hosts.http.route("GET", QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif"),
                         FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 512), "image/gif"));
        EmojiImageState state;
        QSignalSpy shown(&state, &EmojiImageState::shownChanged);
        state.setSize(40);
        state.setEmoji(characters({ 0x1F47B }));
        // Read before the event loop runs, so no answer can have arrived yet and this is surely
        // the glyph that the picture later replaces.
        const QUrl glyph = state.source();
        QCOMPARE(providerId(glyph).left(2), QStringLiteral("g/"));
        QTRY_VERIFY(state.source() != glyph);
        // The prefix "r/" marks a stored host picture, where "g/" marks a glyph.
        QCOMPARE(providerId(state.source()).left(2), QStringLiteral("r/"));
        QVERIFY(!state.showsText());
        // Decoded at twice the shown size.
        const QImage picture = provided(state.source(), 40);
        QCOMPARE(picture.size(), QSize(80, 80));
        QCOMPARE(picture.pixelColor(40, 40), QColor(Qt::blue));
        QCOMPARE(hosts.http.requests().size(), 1);

        // A second view of the same emoji and size: from the cache, no request.
        EmojiImageState again;
        again.setSize(40);
        // The shortcode and the characters U+1F47B name the same emoji, so they lead to the same
        // address. Pictures are stored by address and decoded width, and an equal size therefore
        // finds the stored one: the request count stays at 1.
        again.setEmoji(QStringLiteral(":ghost:"));
        QTRY_COMPARE(again.source(), state.source());
        QCOMPARE(hosts.http.requests().size(), 1);
    }

    // A host's animated GIF plays over its first frame, for every view of
    // it; one that cannot be played leaves the first frame.
    void remoteAnimationPlays()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        // Two frames of different colours, so the still can be told apart: a red centre can only
        // come from the first frame.
        const QByteArray gif = test_gif::make({ { Qt::red, 100 }, { Qt::green, 100 } }, 16, 16);
        hosts.http.route("GET", QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif"),
                         FakeHttpServer::Response::bytes(gif, "image/gif"));
        EmojiImageState state;
        state.setSize(40);
        state.setEmoji(characters({ 0x1F47B }));
        // Until the host answers there is only the glyph. The animation may not be announced
        // before its bytes are here.
        QVERIFY(!state.showsAnimation());
        QTRY_VERIFY(state.showsAnimation());
        QCOMPARE(state.animation(), gif);
        // The first frame is the still under it.
        QCOMPARE(providerId(state.source()).left(2), QStringLiteral("r/"));
        const QImage still = provided(state.source(), 40);
        // The centre is taken from the decoded picture's own size, as a 16-pixel source need not
        // come out at twice the shown size.
        QCOMPARE(still.pixelColor(still.width() / 2, still.height() / 2), QColor(Qt::red));

        EmojiImageState again;
        again.setSize(40);
        again.setEmoji(QStringLiteral(":ghost:"));
        QTRY_VERIFY(again.showsAnimation());
        QCOMPARE(hosts.http.requests().size(), 1);

        // The failure is reported to the second view only. It drops its GIF and keeps the first
        // frame, the same stored picture that the first view has beneath its animation.
        again.animationFailed();
        QVERIFY(!again.showsAnimation());
        QCOMPARE(again.source(), state.source());
    }

    void missingPictureTriesTheNext()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        // A fallback-table row: its only address is the CDN's picture.
        const QString code = QStringLiteral(":relaxed:");
        const EmojiImageState::Plan plan = EmojiImageState::plan(code);
        QVERIFY(!plan.remote.isEmpty());
        // Every address gets a 404 first and the last one is then routed again to a picture, so
        // the set-up works for a plan of any length. The request count below then shows that each
        // address was asked exactly once.
        for (const QUrl& url : plan.remote)
            hosts.http.route("GET", url.path(), FakeHttpServer::Response::empty(404));
        hosts.http.route("GET", plan.remote.last().path(), FakeHttpServer::Response::bytes(pictureBytes(Qt::green, 64), "image/png"));
        EmojiImageState state;
        state.setSize(24);
        state.setEmoji(code);
        QTRY_COMPARE(providerId(state.source()).left(2), QStringLiteral("r/"));
        QCOMPARE(hosts.http.requests().size(), plan.remote.size());
        QVERIFY(!_images->isResting(plan.remote.first()));
    }

    // Both kinds of failure must end the same way: an error answer, and an answer that does not
    // come within the request's time limit.
    void failingHostIsLeftAlone_data()
    {
        QTest::addColumn<bool>("timeOut");
        QTest::newRow("server error") << false;
        QTest::newRow("no answer in time") << true;
    }
    void failingHostIsLeftAlone()
    {
        QFETCH(bool, timeOut);
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        FakeHttpServer::Response failure = FakeHttpServer::Response::empty(500);
        if (timeOut) {
            failure = FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 64), "image/gif");
            failure.delayMs = 60'000; // far beyond the time-out; the manual clock ends the wait
        }
        hosts.http.route("*", QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif"), failure);
        // This route would succeed if it were asked. The pumpkin staying on its glyph below
        // therefore shows that no request was made, not that one failed.
        hosts.http.route("*", QStringLiteral("/s/e/notoemoji/latest/1f383/512.gif"),
                         FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 64), "image/gif"));

        EmojiImageState ghost;
        ghost.setSize(40);
        ghost.setEmoji(QStringLiteral(":ghost:"));
        const QUrl glyph = ghost.source();
        // The address checked below is built from the path the server received, so the request has
        // to have reached it first.
        QVERIFY(hosts.http.waitForRequests(1));
        const QUrl asked = hosts.http.url(hosts.http.requests().first().path);
        if (timeOut) {
            // Stops one millisecond short of the limit to pin the exact boundary. The short real
            // wait gives the event loop the chance to report a time-out that came too early, and
            // the last millisecond must then trigger it.
            _clock->advance(EmojiRemoteImages::kRequestTimeoutMs - 1);
            QTest::qWait(50);
            QVERIFY(!_images->isResting(asked));
            _clock->advance(1);
        }
        // Waits in real time: a 500 travels over the network, and even the time-out needs the
        // event loop to be handled.
        QTRY_VERIFY(_images->isResting(asked));
        // The glyph stays.
        QCOMPARE(ghost.source(), glyph);
        QVERIFY(!ghost.showsText());

        // Another emoji of the same host: not asked while it rests.
        const qsizetype before = hosts.http.requests().size();
        EmojiImageState pumpkin;
        pumpkin.setSize(40);
        pumpkin.setEmoji(QStringLiteral(":jack_o_lantern:"));
        QTest::qWait(100);
        QCOMPARE(hosts.http.requests().size(), before);
        QCOMPARE(providerId(pumpkin.source()).left(2), QStringLiteral("g/"));

        // The manual clock has not moved since the host was put to rest, so the two advances add
        // up to exactly kHostRestMs: still resting one millisecond before the end, free again at
        // the end.
        _clock->advance(EmojiRemoteImages::kHostRestMs - 1);
        QVERIFY(_images->isResting(asked));
        _clock->advance(1);
        QVERIFY(!_images->isResting(asked));
        // A new view is used because it is setEmoji() that starts the asking. The count then grows
        // by exactly one, the first request since the host was put to rest.
        EmojiImageState later;
        later.setSize(40);
        later.setEmoji(QStringLiteral(":jack_o_lantern:"));
        QTRY_COMPARE(providerId(later.source()).left(2), QStringLiteral("r/"));
        QCOMPARE(hosts.http.requests().size(), before + 1);
    }

    // Refused before decoding: oversized answers and pictures.
    void oversizedPicturesKeepTheGlyph_data()
    {
        QTest::addColumn<QByteArray>("body");
        // One pixel over the limit is the smallest side that must be refused, and the next row
        // does the same for the byte count.
        QTest::newRow("wider than allowed") << pictureBytes(Qt::blue, EmojiRemoteImages::kMaxImageSide + 1);
        QTest::newRow("more bytes than allowed") << QByteArray(EmojiRemoteImages::kMaxImageBytes + 1, 'x');
        QTest::newRow("not a picture") << QByteArray("GIF89a");
        // The first 40 bytes hold the whole PNG signature and header (8 + 25 = 33 bytes), so the
        // size can be read and is acceptable. The picture data is missing, so the failure shows up
        // only in decoding.
        QTest::newRow("truncated") << pictureBytes(Qt::blue, 64).left(40);
    }
    void oversizedPicturesKeepTheGlyph()
    {
        QFETCH(QByteArray, body);
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        hosts.http.route("GET", QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif"),
                         FakeHttpServer::Response::bytes(body, "image/gif"));
        EmojiImageState state;
        state.setSize(40);
        state.setEmoji(QStringLiteral(":ghost:"));
        const QUrl glyph = state.source();
        QVERIFY(hosts.http.waitForRequests(1));
        // The source does not change here, so it cannot tell when the answer has been dealt with.
        // The address becoming one that may not be asked again is the sign to wait for.
        QTRY_VERIFY(!_images->mayAsk(hosts.http.url(hosts.http.requests().first().path)));
        QCOMPARE(state.source(), glyph);
        // A bad picture counts against its own address only. The host did answer, so its other
        // pictures may still be asked for.
        QVERIFY(!_images->isResting(hosts.http.url(hosts.http.requests().first().path)));
    }

    // A view that changed its emoji ignores the answer for the old one.
    void lateAnswerForAnEarlierEmojiIsDropped()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 64), "image/gif");
        slow.delayMs = 200;
        hosts.http.route("GET", QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif"), slow);
        EmojiImageState state;
        state.setSize(40);
        state.setEmoji(QStringLiteral(":ghost:"));
        // Makes sure the request is really under way before the emoji changes. Otherwise there
        // might be no late answer to ignore.
        QVERIFY(hosts.http.waitForRequests(1));
        state.setEmoji(QStringLiteral("hola"));
        // The old picture is still stored when it arrives, under its address and a width of 80,
        // twice the size of 40. Seeing it there proves that the answer came in. The short wait
        // after it leaves time for a wrong update of the view to show itself.
        QVERIFY(QTest::qWaitFor([&] { return !EmojiGlyphs::storedImage(EmojiRemoteImages::imageKey(hosts.http.url(QStringLiteral("/s/e/notoemoji/latest/1f47b/512.gif")), 80)).isNull(); }, 5000));
        QTest::qWait(20);
        QVERIFY(state.showsText());
        QCOMPARE(state.text(), QStringLiteral("hola"));
    }

private:
    // A local HTTPS server as both image hosts, trusted through the extra
    // CA bundle.
    struct Hosts {
        FakeHttpServer http;
        // Turns true only after the last step of the constructor. Tests check it first and print
        // the server's error text when it is false.
        bool ready = false;
        Hosts()
        {
            if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
                return;
            // The server has to be listening already, since its address and base URL go into the
            // settings.
            DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
            for (const QString& key : kImageHostKeys)
                if (!settings.set(key, http.baseUrl()))
                    return;
            // Installed only once both keys were accepted. After an early return the offline
            // settings from init() stay in force.
            DeploymentSettings::setInstance(settings);
            ready = true;
        }
    };

    // Declared before the store so that it is destroyed after it, the same order that cleanup()
    // follows by hand.
    std::unique_ptr<ManualTimeSource> _clock;
    std::unique_ptr<EmojiRemoteImages> _images;
};

WL_TEST_MAIN(TestEmojiImage)
#include "tst_emoji_image.moc"
