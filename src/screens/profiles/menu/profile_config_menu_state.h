#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One entry of the own-profile menu.
struct ProfileConfigMenuEntry {
    QString section; // the section's title as written ("" for none)
    QString id;      // the entry's word, handed back to choose()
    QString title;
    QString subtitle;
    QString icon;  // a Material icon ligature
    QString color; // "#RRGGBB"
};

// The entries of the sheet, in display order; the first entry of a section
// carries that section's header.
class APP_EXPORT ProfileConfigMenuEntries : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        FirstInSectionRole,
        EntryIdRole,
        TitleRole,
        SubtitleRole,
        IconRole,
        ColorRole,
    };

    explicit ProfileConfigMenuEntries(QObject* parent = nullptr);

    void setEntries(QList<ProfileConfigMenuEntry> entries);
    const QList<ProfileConfigMenuEntry>& entries() const { return _entries; }

    int count() const override { return int(_entries.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<ProfileConfigMenuEntry> _entries;
};

// The own-profile menu: its entries about one nick and what a tap on each
// does. The staff section (from the nick handed over, not the current
// nick) and the operator subtitle are read once as the sheet opens; only
// the werewolf entry follows the current conversation while it is open.
class APP_EXPORT ProfileConfigMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nick READ nick NOTIFY opened)
    // The nick's display colour, for the avatar's ring and gradient.
    Q_PROPERTY(QColor nickColor READ nickColor NOTIFY opened)
    Q_PROPERTY(ProfileConfigMenuEntries* entries READ entries CONSTANT)
public:
    static constexpr int kPhotoDelayMs = 300;
    static constexpr int kBotSnackMs = 4000;
    // How long an action's feedback stays.
    static constexpr int kSnackMs = 3000;
    static inline const QString kOperatorSubtitle = QStringLiteral("Ya autenticado");
    static inline const QString kNotOperatorSubtitle = QStringLiteral("Autenticar como operador");
    static inline const QString kWerewolfChannel = QStringLiteral("#werewolf");

    explicit ProfileConfigMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString nick() const { return _nick; }
    QColor nickColor() const { return _nickColor; }
    ProfileConfigMenuEntries* entries() { return &_entries; }

    // Builds the entries about `nick`: the sheet calls it as it opens.
    Q_INVOKABLE void open(const QString& nick);
    // A tap on the entry `id`: the sheet closes, then the entry acts.
    Q_INVOKABLE void choose(const QString& id);

signals:
    void opened();
    void closeRequested();
    // What the entries open; the menu's layer shows them.
    void photoPickRequested(const QString& nick);
    void changeNickDialogRequested(const QString& nick);
    void removeAvatarDialogRequested(const QString& nick);
    void clearPrivateHistoryDialogRequested();
    void clearFavoritesDialogRequested();
    void emojiConfigRequested();
    void staffPanelRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _rebuild();

    ProviderScope& _scope;
    ProfileConfigMenuEntries _entries;
    QString _nick;
    QColor _nickColor;
    bool _showStaff = false;
    bool _isIRCOp = false;
};
