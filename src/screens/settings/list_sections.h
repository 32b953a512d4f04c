#pragma once

// The settings pages that list entries of a stored collection: the quick
// replies and the per-channel backgrounds. The lists are the stored
// entries' own; rows follow every change of them.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ChannelBackgroundNotifier;
class QuickRepliesNotifier;

// The saved phrases, in their order.
class APP_EXPORT QuickRepliesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by QuickRepliesSectionState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TextRole = Qt::UserRole + 1
    };

    explicit QuickRepliesModel(QuickRepliesNotifier& replies, QObject* parent = nullptr);

    int count() const override;

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QuickRepliesNotifier& _replies;
};

// "Respuestas rápidas".
class APP_EXPORT QuickRepliesSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuickRepliesModel* replies READ replies CONSTANT)

public:
    explicit QuickRepliesSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QuickRepliesModel* replies() { return &_model; }

    // The input field's Enter, and the dialog's "Añadir": the trimmed text
    // is added unless blank. Returns whether it was (the dialog closes only
    // then).
    Q_INVOKABLE bool add(const QString& text);
    // The remove button of row `row`.
    Q_INVOKABLE void removeAt(int row);

private:
    QuickRepliesNotifier& _notifier;
    QuickRepliesModel _model;
};

// The channel backgrounds, in the holder's order of channels.
class APP_EXPORT BackgroundsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by BackgroundsSectionState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int kShownPictureChars = 50;

    enum Role {
        ChannelRole = Qt::UserRole + 1,
        PictureRole,
        // The picture on one line: its first 50 characters and "..." when
        // longer.
        ShownPictureRole,
        // What the thumbnail loads; empty for the tinted stand-in square (a
        // blank picture, a data address that does not decode).
        PreviewRole,
    };

    explicit BackgroundsModel(ChannelBackgroundNotifier& backgrounds, QObject* parent = nullptr);

    static QString shownPicture(const QString& picture);
    static QUrl previewSource(const QString& picture);

    int count() const override;

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    ChannelBackgroundNotifier& _backgrounds;
};

// "Imágenes de Fondo por Canal".
class APP_EXPORT BackgroundsSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BackgroundsModel* backgrounds READ backgrounds CONSTANT)

public:
    static constexpr int kSnackMs = 4000;
    static inline const QString kAddedText = QStringLiteral("Imagen de fondo agregada para ");
    static inline const QString kUpdatedText = QStringLiteral("Imagen de fondo actualizada para ");

    explicit BackgroundsSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    BackgroundsModel* backgrounds() { return &_model; }

    // The add dialog's "Guardar": both fields trimmed; either blank does
    // nothing (false: the dialog stays). The channel is kept lower-cased.
    Q_INVOKABLE bool add(const QString& channel, const QString& picture);
    // The edit dialog's "Guardar": a blank picture removes the entry.
    Q_INVOKABLE void edit(const QString& channel, const QString& picture);
    // The delete dialog's "Eliminar".
    Q_INVOKABLE void remove(const QString& channel);

signals:
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ChannelBackgroundNotifier& _notifier;
    BackgroundsModel _model;
};
