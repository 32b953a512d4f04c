#pragma once

// What the composer needs of the screen it sits in, and nothing more: the
// conversation on screen and the own nick, the screen's messages, the
// pickers and sidebars it opens or drags, and the few screen operations its
// commands and menus start. The chat screen hands one to its composer;
// tests hand a small fake.

#include <QString>

class ScheduledMessagesService;

class ComposerHost {
public:
    // The panels under the field that the screen shows or hides (its back
    // action closes them as well).
    enum class Panel {
        EmojiPicker,
        GifPicker,
        FormatToolbar
    };
    enum class Sidebar {
        Channels,
        Users
    };

    virtual ~ComposerHost() = default;

    // The conversation on screen ("" while there is none) and the own nick
    // ("" while unknown). The screen tells the composer when either changes.
    virtual QString conversation() const = 0;
    virtual QString nick() const = 0;

    // The screen's toast and snack bar.
    virtual void showToast(const QString& text, int durationMs) = 0;
    virtual void showSnackBar(const QString& text, int durationMs) = 0;

    virtual bool panelShown(Panel panel) const = 0;
    virtual void setPanelShown(Panel panel, bool shown) = 0;
    virtual double sidebarWidth(Sidebar sidebar) const = 0;
    virtual void setSidebarWidth(Sidebar sidebar, double width) = 0;

    // "/join" and "/quit" go through the screen, as its own join and exit do.
    virtual void joinChannel(const QString& name, const QString& key) = 0;
    virtual void disconnect(const QString& reason) = 0;
    // The scheduled messages of the screen (none once it is ending).
    virtual ScheduledMessagesService* scheduledMessages() const = 0;
    // "Estilo de chat" of the attachment menu.
    virtual void showChatStyleSheet() = 0;
};
