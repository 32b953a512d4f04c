#pragma once

// The chat screen's shell as QML sees it: the layers the features
// registered (what floats over the screen, each a QML file and its place
// in the stacking order), the files features put in the screen's places
// (its pickers, pages and slots) and the few asks a layer's QML hands on to
// another feature, each turned into its typed request on the scope's
// router (requests/shell_router.h).

#include "app_export.h"
#include "providers/provider_scope.h"
#include "shell/shell_layer_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace shell {
class Router;
}

class APP_EXPORT ChatShell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The registered layers, lowest first: rows with `layerSource` (the
    // QML file, from the modules' top folder) and `layerZ`.
    Q_PROPERTY(ShellLayerModel* layers READ layers CONSTANT)
    // The layers inside the screen's body, under its panels (the same rows).
    Q_PROPERTY(ShellLayerModel* bodyLayers READ bodyLayers CONSTANT)
public:
    explicit ChatShell(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    ShellLayerModel* layers() const { return _layers; }
    ShellLayerModel* bodyLayers() const { return _bodyLayers; }
    // The QML file of the picker a feature put in the composer's slot
    // ("gif", "gift"), named as a layer's is; "" while none did.
    Q_INVOKABLE QString pickerSource(const QString& slot) const;
    // The QML file a feature put in the screen's place `slot`
    // ("aboveChat"; shell::chatSlots()), named as a layer's is; "" while
    // none did.
    Q_INVOKABLE QString slotSource(const QString& slot) const;
    // The QML file of the page a feature asks for by name ("settings"),
    // named as a layer's is; "" for a name no feature registered.
    Q_INVOKABLE QString pageSource(const QString& name) const;
    // Whether that page goes on the page stack at most once.
    Q_INVOKABLE bool pageIsSingle(const QString& name) const;

    Q_INVOKABLE bool joinChannel(const QString& name);
    Q_INVOKABLE bool openPrivateConversation(const QString& nick);
    Q_INVOKABLE bool replaceComposerText(const QString& text);
    Q_INVOKABLE bool confirmClearChannelHistory(const QString& channel);
    Q_INVOKABLE bool openGiftPicker(const QString& nick);
    Q_INVOKABLE bool closeGiftPicker();
    Q_INVOKABLE bool startVoiceMessage();
    Q_INVOKABLE bool openBanList(const QString& channel);

private:
    shell::Router& _router;
    ShellLayerModel* const _layers;
    ShellLayerModel* const _bodyLayers;
};
