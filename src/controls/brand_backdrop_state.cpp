/*
 * Maps a backdrop name to its view and brand logo address; both are worked out on each read, so
 * only the name is stored.
 */
#include "brand_backdrop_state.h"

#include "config/deployment_settings.h"

BrandBackdropState::View BrandBackdropState::viewFor(const QString& kind)
{
    if (kind == u"lumenfall")
        return View::Lumenfall;
    if (kind == u"corvane")
        return View::Corvane;
    if (kind == u"ascii")
        return View::Ascii;
    // Matching is case-sensitive: "Ascii", like an empty name, ends up here.
    return View::None;
}

QUrl BrandBackdropState::logoUrlFor(View view)
{
    const DeploymentSettings& settings = DeploymentSettings::instance();
    switch (view) {
    case View::Lumenfall: return QUrl(settings.lumenfallLogoUrl());
    case View::Corvane: return QUrl(settings.corvaneLogoUrl());
    case View::Ascii:
    case View::None: break;
    }
    return {};
}

void BrandBackdropState::setKind(const QString& kind)
{
    // Setting the same name again must not re-evaluate bindings.
    if (kind == _kind)
        return;
    _kind = kind;
    emit viewChanged();
}
