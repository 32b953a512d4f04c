/*
 * Builds the rows of three settings pages: message format, sounds and notifications, and
 * accessibility. The constructors do the work, reading the holders from the scope and handing the
 * row models a reader and a writer for each setting. From then on a row shows what its reader
 * returns, and a user's change goes through the writer to the holder, so the sections keep no
 * values themselves. The holders are also passed as the list to watch, so a change made elsewhere
 * reaches the rows too.
 */
#include "screens/settings/preference_sections.h"

#include "models/message_format_preferences.h"
#include "providers/composer_preference_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "services/web_notification_service.h"

namespace {

// The key of a choice is the stored word of its format, so it can be compared with the stored
// value and turned back by messageFormatFromWord. A fresh list is returned per call, since
// channels and privates each move one into their own model.
std::vector<ChoiceRowsModel::Choice> formatChoices()
{
    // "Texto plano" is the bare-lines layout and "Tablas" the framed one.
    return {
        { storedWord(MessageFormat::compact), QStringLiteral("Texto plano"), QStringLiteral("notes") },
        { storedWord(MessageFormat::plain), QStringLiteral("Tablas"), QStringLiteral("table_rows") },
        { storedWord(MessageFormat::bubble), QStringLiteral("Burbuja"), QStringLiteral("chat_bubble") },
    };
}

} // namespace

// --- message format ---------------------------------------------------------------------

FormatSectionState::FormatSectionState(ProviderScope& scope, QObject* parent)
    : SwitchesSectionState(parent)
{
    // These are the scope's own objects, held by reference. The callbacks below keep pointers to
    // them, so the holders have to live as long as this section can be used.
    MessageFormatPreferencesNotifier& format = scope.read(messageFormatPreferencesProvider);
    UseNoticeForPrivateNotifier& notice = scope.read(useNoticeForPrivateProvider);
    IgnoreAllPrivatesNotifier& ignore = scope.read(ignoreAllPrivatesProvider);
    // A pointer that the lambdas can copy: they run long after this constructor and its locals are
    // gone.
    auto* f = &format;

    // Using "Burbuja" passes the word for MessageFormat::bubble to the writer, which turns it back
    // into the format and sets it for channels. The reader then returns that same word, and the
    // matching row is marked.
    _channelFormats.setChoices(
        formatChoices(), [f] { return storedWord(f->state().channelFormat); },
        [f](const QString& word) { f->setChannelFormat(messageFormatFromWord(word)); }, { f });
    // Same choices, different field. Both lists watch the one holder, so a change of either format
    // makes both read their mark again; the unchanged one simply finds the same key.
    _privateFormats.setChoices(
        formatChoices(), [f] { return storedWord(f->state().privateFormat); },
        [f](const QString& word) { f->setPrivateFormat(messageFormatFromWord(word)); }, { f });

    using K = MessageFormatPreferencesNotifier;
    // A row gives its key, title, explanation, icon name, reader and writer, in that order. Two
    // rows have holders of their own and the other six share `f`, which is why three holders are
    // listed at the end. A new row backed by another holder needs that holder added there, or
    // changes made elsewhere would not be announced to it.
    _switches.setRows(
        {
            { UseNoticeForPrivateNotifier::kKey, QStringLiteral("Usar NOTICE en privados"),
              QStringLiteral("Si está activado, los mensajes privados se envían como NOTICE (el otro usuario no puede "
                             "responder automáticamente)."),
              QStringLiteral("campaign"), [n = &notice] { return n->state(); },
              [n = &notice](bool on) { n->setValue(on); } },
            // The holder flips its own value and hands it to the engine; the
            // value the switch asked for is not used.
            { IgnoreAllPrivatesNotifier::kKey, QStringLiteral("Ignorar todos los privados"),
              QStringLiteral("Si está activado, se bloquean todos los mensajes privados entrantes de usuarios que no "
                             "sean bots. Se responde automáticamente con un aviso de modo +P."),
              QStringLiteral("block"), [i = &ignore] { return i->state(); }, [i = &ignore](bool) { i->toggle(); } },
            { K::kShowTimestampKey, QStringLiteral("Mostrar hora en mensajes"),
              QStringLiteral("Muestra la hora junto a cada mensaje"), QStringLiteral("access_time"),
              [f] { return f->state().showTimestamp; }, [f](bool on) { f->setShowTimestamp(on); } },
            { K::kEnableThreadsKey, QStringLiteral("Hilos de conversación en canales"),
              QStringLiteral("Permite responder a mensajes y crear hilos de conversación"), QStringLiteral("reply"),
              [f] { return f->state().enableThreadsInChannels; }, [f](bool on) { f->setEnableThreadsInChannels(on); } },
            { K::kEnableReactionsKey, QStringLiteral("Reacciones en mensajes"),
              QStringLiteral("Permite reaccionar a mensajes con emojis"), QStringLiteral("add_reaction"),
              [f] { return f->state().enableReactions; }, [f](bool on) { f->setEnableReactions(on); } },
            { K::kDoubleTapKey, QStringLiteral("Doble tap abre privado"),
              QStringLiteral("Al hacer doble clic en un usuario de la lista se abre su mensaje privado"),
              QStringLiteral("person_outline"), [f] { return f->state().doubleTapOpensPrivateMessage; },
              [f](bool on) { f->setDoubleTapOpensPrivateMessage(on); } },
            { K::kCompactDensityKey, QStringLiteral("Modo compacto"),
              QStringLiteral("Reduce los espacios entre mensajes del chat"), QStringLiteral("vertical_align_center"),
              [f] { return f->state().compactDensity; }, [f](bool on) { f->setCompactDensity(on); } },
            { K::kShowIdleKey, QStringLiteral("Mostrar tiempo idle"),
              QStringLiteral("Muestra el tiempo de inactividad en perfiles y WHOIS"), QStringLiteral("hourglass_empty"),
              [f] { return f->state().showIdle; }, [f](bool on) { f->setShowIdle(on); } },
        },
        { f, &notice, &ignore });
}

// --- sounds and notifications -----------------------------------------------------------

SoundsSectionState::SoundsSectionState(ProviderScope& scope, QObject* parent)
    : SwitchesSectionState(parent)
{
    // One holder backs all the rows of this page, so watching it alone is enough. The flipping
    // writers give the value asked for as long as the switch shows the stored one: with false
    // stored, switching on flips it to true. Calling such a writer twice with the same value would
    // end where it started.
    NotificationSettingsNotifier* n = &scope.read(notificationSettingsProvider);
    using K = NotificationSettingsNotifier;
    // "No molestar" takes the value asked for; the others flip the entry.
    _switches.setRows(
        {
            { K::kDoNotDisturbKey, QStringLiteral("No molestar"), QStringLiteral("Desactiva sonidos y notificaciones"),
              QStringLiteral("notifications_off"), [n] { return n->state().doNotDisturb; },
              [n](bool on) { n->setDoNotDisturb(on); } },
            { K::kSoundPrivatesKey, QStringLiteral("Sonido para privados"),
              QStringLiteral("Sonido al recibir mensaje privado"), QStringLiteral("person"),
              [n] { return n->state().soundForPrivates; }, [n](bool) { n->toggleSoundForPrivates(); } },
            { K::kSoundMentionsKey, QStringLiteral("Sonido para menciones"), QStringLiteral("Sonido al ser mencionado"),
              QStringLiteral("alternate_email"), [n] { return n->state().soundForMentions; },
              [n](bool) { n->toggleSoundForMentions(); } },
            { K::kSoundJoinPartKey, QStringLiteral("Sonido para entradas/salidas"),
              QStringLiteral("Sonido cuando alguien entra o sale del canal"), QStringLiteral("login"),
              [n] { return n->state().soundForJoinPart; }, [n](bool) { n->toggleSoundForJoinPart(); } },
            { K::kConnectionMusicKey, QStringLiteral("Música de conexión"),
              QStringLiteral("Reproduce música al conectarte al webchat"), QStringLiteral("music_note"),
              [n] { return n->state().connectionMusic; }, [n](bool) { n->toggleConnectionMusic(); } },
            { K::kSystemNotificationsKey, QStringLiteral("Notificaciones del sistema"),
              QStringLiteral("Avisos del navegador al recibir menciones o privados cuando la pestaña no está activa"),
              QStringLiteral("notifications_active"), [n] { return n->state().systemNotifications; },
              [n](bool on) {
                  // The flip does not look at `on`; that value decides just whether permission is
                  // requested, so switching off requests nothing. The setting is changed first and
                  // stays changed whatever the request returns.
                  n->toggleSystemNotifications();
                  // The desktop answers at once, without asking anyone; the
                  // answer changes nothing.
                  if (on)
                      (void)WebNotificationService::instance().requestPermission();
              } },
        },
        { n });
}

// --- accessibility ------------------------------------------------------------------------

AccessibilitySectionState::AccessibilitySectionState(ProviderScope& scope, QObject* parent)
    : SwitchesSectionState(parent)
{
    // Two separate holders: the switch watches the first and the size choices the second, so a
    // change of one does not make the other's rows refresh.
    ReduceMotionNotifier* motion = &scope.read(reduceMotionProvider);
    ChatFontSizeNotifier* size = &scope.read(chatFontSizeProvider);
    _switches.setRows({ { ReduceMotionNotifier::kKey, QStringLiteral("Reducir animaciones"),
                          QStringLiteral("Menos movimiento en la interfaz (accesibilidad)"),
                          QStringLiteral("motion_photos_off"), [motion] { return motion->state(); },
                          [motion](bool on) { motion->setReduceMotion(on); } } },
                      { motion });
    // The keys are the size steps written as text, because a choice's key is a string. A stored 2
    // is read as "2" and marks "Grande"; using "Muy grande" passes "3", which toInt makes 3 again.
    // A key added here must be a plain number, since toInt gives 0 for other text and would pick
    // the smallest size. A stored step without a row leaves no choice marked.
    _fontSizes.setChoices(
        {
            { QStringLiteral("0"), QStringLiteral("Pequeño"), QString() },
            { QStringLiteral("1"), QStringLiteral("Normal"), QString() },
            { QStringLiteral("2"), QStringLiteral("Grande"), QString() },
            { QStringLiteral("3"), QStringLiteral("Muy grande"), QString() },
        },
        [size] { return QString::number(size->state()); },
        [size](const QString& step) { size->setFontSize(step.toInt()); }, { size });
}
