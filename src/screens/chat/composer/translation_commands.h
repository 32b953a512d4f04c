#pragma once

// The composer's translation words: "traducir" (automatic translation of a
// channel on or off), "tradstatus" (the translator's status dialog),
// "tradtest" (a Spanish translation shown, nothing sent), "tradeclear" (the
// cache emptied) and "t" (the text translated into English and sent to the
// conversation that was current when it was typed).
//
// Translations finish later; their results are dropped once this object (the
// chat screen's composer) is gone.

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ProviderScope;

class APP_EXPORT TranslationCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int kToastMs = 2000;
    static constexpr int kTestResultToastMs = 4000;

    static inline const QString kChannelOnlyText
        = QStringLiteral("[Traductor] Debes estar en un canal para activar/desactivar la traducción");
    static inline const QString kTraducirUsageText = QStringLiteral("[Traductor] Uso: /traducir [on|off]");
    static inline const QString kTradtestUsageText = QStringLiteral("Uso: /tradtest <texto>");
    static inline const QString kTradtestFailedText = QStringLiteral("[Test] No se pudo traducir o no es necesario");
    static inline const QString kTradtestResultTitle = QStringLiteral("[Test] Traducido:");
    static inline const QString kTUsageText = QStringLiteral("Uso: /t <texto> - Traduce al inglés y envía");
    static inline const QString kTNoTextText = QStringLiteral("[Traductor] No hay texto para traducir");
    static inline const QString kTNoTargetText = QStringLiteral("[Traductor] Selecciona un canal o privado");
    static inline const QString kTFailedText = QStringLiteral("[Traductor] No se pudo traducir");
    static inline const QString kSentPrefix = QStringLiteral("Enviado: ");
    static inline const QString kCacheClearedText = QStringLiteral("Caché del traductor limpiado");
    // The status dialog.
    static inline const QString kStatusTitle = QStringLiteral("AutoTraductor");
    static inline const QString kStatusCloseLabel = QStringLiteral("Cerrar");
    static inline const QString kNoChannelsText = QStringLiteral("Ninguno");
    static inline const QString kCurrentSuffix = QStringLiteral(" (actual)");

    explicit TranslationCommands(ProviderScope& scope, QObject* parent = nullptr);

    // The words handled here.
    static bool isTranslationWord(const QString& word);

    // Runs the word (lower-cased) with the whole command line and its
    // argument pieces. False for a word that is not a translation word.
    bool handle(const QString& word, const QString& line, const QStringList& arguments);

    // What the status dialog shows now: "title", "closeLabel", "cacheSize"
    // (int), "channels" (a list of {"name", "current"}, sorted by name) and
    // "rows", the dialog's content top to bottom, each {"text", "style"}
    // with style "line", "heading" (bold), "command" (smaller) or "gap"
    // (an empty spacer).
    QVariantMap traductorStatus() const;

signals:
    void toastRequested(const QString& text, int durationMs);
    // "tradtest": a two-line toast, the title in bold above the translation.
    void titledToastRequested(const QString& title, const QString& text, int durationMs);
    // "tradstatus": open the "AutoTraductor" dialog with traductorStatus().
    void traductorStatusRequested(const QVariantMap& status);

private:
    void _handleTraducirCommand(const QStringList& arguments);
    void _showTraductorStatus();
    void _handleTradtestCommand(const QStringList& arguments);
    void _handleTranslateAndSendCommand(const QString& line);
    void _clearCache();
    void _toast(const QString& text, int ms = kToastMs) { emit toastRequested(text, ms); }

    ProviderScope& _scope;
};
