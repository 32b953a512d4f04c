#include "services/translation_service.h"

void TranslationService::translateToEnglish(const QString& text, Result done, Failure failed)
{
    Q_UNUSED(text);
    Q_UNUSED(failed);
    if (done)
        done(std::nullopt);
}

void TranslationService::translateToSpanish(const QString& text, Result done, Failure failed)
{
    Q_UNUSED(text);
    Q_UNUSED(failed);
    if (done)
        done(std::nullopt);
}
