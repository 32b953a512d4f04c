#pragma once

// The features of the chat screen, each with the layer it puts over the
// screen. A feature's handlers register on the router when its layer's
// state is built; this table is the one place that names the layers.

#include "app_export.h"
#include "views/timeline_cards.h"

#include <QList>
#include <QString>

namespace shell {

struct LayerEntry {
    // The layer's QML file: its module's folder under qrc:/qt/qml/Wyrmlight
    // and its path inside the module (Radio/RadioRequestDialog.qml).
    QString source;
    // Its place in the stacking order over the screen.
    int z = 0;
};

// Every layer, in the order they stack.
APP_EXPORT const QList<LayerEntry>& chatLayers();

// The layers drawn inside the chat screen's body, under its panels (what
// they start shows elsewhere), lowest first.
APP_EXPORT const QList<LayerEntry>& chatBodyLayers();

struct PageEntry {
    // The name a feature asks for the page by ("settings").
    QString name;
    // The page's QML file, named as a layer's is (Settings/SettingsScreen.qml).
    QString source;
    // At most one of it on the page stack: asked again while it is on
    // top, it is not pushed a second time.
    bool single = true;
};

// The pages a feature pushes over the chat screen.
APP_EXPORT const QList<PageEntry>& chatPages();

// The pages a screen pushes on its own page stack, with no chat screen at
// hand: the login screen's rules ("rules"), the settings' privacy and
// robots sections ("privacy", "robots"). No name is in chatPages() too.
APP_EXPORT const QList<PageEntry>& screenPages();

struct SlotEntry {
    // The place the file fills, named by where it is ("aboveChat",
    // "radioRequestCard"), never by the feature that fills it.
    QString name;
    // The feature's QML file, named as a layer's is (Support/UpdateBanner.qml).
    QString source;
};

// What a feature lends to another's view: the settings' confirmation that
// clears every private conversation (the own-profile menu's too) and the
// radio's song-request card on the profile page.
APP_EXPORT const QList<SlotEntry>& featureSlots();

struct PickerEntry {
    // The composer's picker slot the feature fills ("gif", "gift").
    QString name;
    // The picker's QML file, named as a layer's is (Gifs/GiphyPicker.qml).
    QString source;
};

// The pickers features put under the composer.
APP_EXPORT const QList<PickerEntry>& chatPickers();

// The chat screen's places features fill; a place no feature fills stays
// empty. The screen loads each in a FeatureSlot (controls/FeatureSlot.qml):
// it gets `textScale` when it has that property, and its
// `snackBarRequested` shows on the screen's snack bar.
APP_EXPORT const QList<SlotEntry>& chatSlots();

// The cards features draw in the message list in place of their messages'
// rows, each with its kind, its QML file and how it knows its messages
// (views/timeline_cards.h), tried in this order. They are registered with
// the timeline when the application starts (registerChatCards).
APP_EXPORT const QList<timeline_cards::Card>& chatCards();
APP_EXPORT void registerChatCards();

} // namespace shell
