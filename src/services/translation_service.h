#pragma once

// Machine translation of chat text between Spanish and English.
//
// This build has no translation backend: the service answers every request
// with "no translation" and sends nothing anywhere. Screens that would show a
// result show kUnavailableText instead. The interface is the one the message
// rows, the translation dialog and the composer's commands use, so a real
// backend can take its place without touching them.

#include "app_export.h"
#include "utils/async.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class APP_EXPORT TranslationService : public QObject {
    Q_OBJECT
public:
    // Called once with the translation, or none when there is none.
    using Result = std::function<void(std::optional<QString>)>;
    // Called once instead of Result when the request failed.
    using Failure = std::function<void(const AsyncError&)>;

    // Texts shorter than this (after trimming) are never sent for Spanish.
    static constexpr qsizetype kMinSpanishSourceLength = 3;

    // What a screen shows where a translation would appear.
    static inline const QString kUnavailableText = QStringLiteral("Traducción no disponible");

    using QObject::QObject;

    // False while no backend exists.
    virtual bool isAvailable() const { return false; }

    // Spanish text to English. The answer may come before the call returns.
    virtual void translateToEnglish(const QString& text, Result done, Failure failed = {});
    // English text to Spanish. The answer may come before the call returns.
    virtual void translateToSpanish(const QString& text, Result done, Failure failed = {});

    // Number of remembered answers.
    virtual int cacheSize() const { return 0; }
    // Forgets every remembered answer.
    virtual void clearCache() { }
};
