// The help-channel trigger in the real window against InspIRCd: joining
// "#Ayuda" (any letter case) opens the voice assistant with the channel's
// welcome one and a half seconds after the server confirmed the JOIN;
// joining any other channel opens nothing. The assistant runs on scripted
// speech engines, so nothing is spoken and no microphone is asked for.

#include "providers/assistant_actions.h"
#include "providers/provider_scope.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "scripted_speech_engines.h"
#include "services/irc/irc_service.h"
#include "services/voice_assistant_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Senda");
const QString kFirstChannel = QStringLiteral("#orbelnet");
// Sums the two waits that run one after the other, the service's before it reports the join and
// the chat screen's before it opens the assistant, so the checks below follow both constants when
// either changes.
constexpr qint64 kTriggerMs = IRCService::kChannelJoinEventDelayMs + chat_events::kHelpAssistantDelayMs;

} // namespace

// One window, server and login serve all the tests, and Qt Test runs the slots in the order they
// are declared. The channel that opens nothing therefore comes first, while no dialog has been
// shown yet.
class TstVoiceAssistantFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;

    // True only means the command was typed and the button clicked, not that the server let the
    // nick in. Callers wait for isChannelJoined before they measure or check anything.
    bool join(const QString& channel)
    {
        return _w->typeText(QStringLiteral("chatComposerInput"), QStringLiteral("/join ") + channel)
            && _w->click(QStringLiteral("chatSendButton"));
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        ProviderScope& scope = WindowFixture::scope();
        // Installed before the login, so the scripted engines are already in place when the first
        // channel is joined.
        QVERIFY(scope.install(voiceAssistantServiceProvider,
                              std::make_unique<VoiceAssistantService>(std::make_unique<ScriptedSpeechInput>(),
                                                                      std::make_unique<ScriptedSpeechOutput>(),
                                                                      scope.time())));
        QVERIFY2(_w->logInAsGuest(kNick, kFirstChannel, _w->ircd().host()), qPrintable(_w->errorString()));
    }
    void cleanupTestCase() { _w.reset(); }

    void anotherChannelOpensNothing()
    {
        QVERIFY(join(QStringLiteral("#sala")));
        QVERIFY2(_w->waitForChat(QStringLiteral("#sala")), qPrintable(_w->errorString()));
        QVERIFY(_w->waitFor([] { return WindowFixture::engine().isChannelJoined(QStringLiteral("#sala")); }));
        // An absence proves something only once the trigger time has passed, so the wait outlasts
        // both delays by 700 ms.
        QTest::qWait(int(kTriggerMs) + 700);
        QVERIFY(!_w->isShown(QStringLiteral("voiceAssistantDialog")));
    }

    void helpChannelOpensTheAssistant()
    {
        QVERIFY(join(QStringLiteral("#Ayuda")));
        // Typed as "#Ayuda" but looked up as "#ayuda"; the welcome title below is in lower case
        // too.
        QVERIFY(_w->waitFor([] { return WindowFixture::engine().isChannelJoined(QStringLiteral("#ayuda")); }));
        QElapsedTimer sinceJoin;
        sinceJoin.start();
        QVERIFY2(_w->waitShown(QStringLiteral("voiceAssistantDialog"), 5000), "the assistant never opened");
        const qint64 elapsed = sinceJoin.elapsed();
        // The timer starts when polling notices the join, slightly after the join itself, so the
        // measured time may fall short of the full delay. The 100 ms allow for that.
        QVERIFY2(elapsed >= kTriggerMs - 100, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < kTriggerMs + 1500, qPrintable(QString::number(elapsed)));
        QVERIFY(_w->waitShown(QStringLiteral("voiceAssistantWelcome")));
        QVERIFY(_w->showsText(QStringLiteral("voiceAssistantWelcomeTitle"), QStringLiteral("Bienvenido a #ayuda")));
        _w->screenshot(QStringLiteral("voice-assistant-flow"), QStringLiteral("help-channel"));

        // A typed question is answered in the real window too.
        QVERIFY(_w->typeText(QStringLiteral("voiceAssistantQuestionField"), QStringLiteral("¿Qué es un memo?")));
        QVERIFY(_w->click(QStringLiteral("voiceAssistantSendButton")));
        // The answer arrives some time after the click, so the text is polled; a fragment of it is
        // enough to recognise the memo answer.
        QVERIFY(_w->waitFor([&] {
            return _w->showsText(QStringLiteral("voiceAssistantResponseText"), QStringLiteral("/msg MemoServ SEND"));
        }));
        QVERIFY(_w->click(QStringLiteral("voiceAssistantCloseButton")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("voiceAssistantDialog")); }));
    }
};

WL_TEST_MAIN(TstVoiceAssistantFlow)
#include "tst_voice_assistant_flow.moc"
