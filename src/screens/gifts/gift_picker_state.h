#pragma once

#include "app_export.h"
#include "screens/gifts/gift_catalogue.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class GlobalPointsService;

// The catalogue's gifts with whether the balance reaches each one.
class APP_EXPORT GiftCatalogueModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The gift picker's state owns its catalogue")
public:
    enum Role {
        GiftIdRole = Qt::UserRole + 1,
        NameRole,
        EmojiRole,
        PriceRole,
        AffordableRole,
    };
    Q_ENUM(Role)

    explicit GiftCatalogueModel(QObject* parent = nullptr);

    void setBalance(int balance);
    int balance() const { return _balance; }

    int count() const override { return int(gifts::catalogue().size()); }

private:
    QVariant rowData(int i, int role) const override;

    int _balance = 0;
};

// The gift picker under the composer: the balance, the catalogue and the
// answer to a tap. It only chooses: a gift goes out through gift() with
// the recipient trimmed, a close as the closing sentinel; spending and
// sending are the chat screen's.
class APP_EXPORT GiftPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GlobalPointsService* pointsService READ pointsService WRITE setPointsService NOTIFY pointsServiceChanged)
    Q_PROPERTY(int balance READ balance NOTIFY balanceChanged)
    Q_PROPERTY(GiftCatalogueModel* catalogue READ catalogue CONSTANT)
public:
    static constexpr int kSnackMs = 2000;

    explicit GiftPickerState(QObject* parent = nullptr);

    GlobalPointsService* pointsService() const { return _points; }
    void setPointsService(GlobalPointsService* points);
    int balance() const;
    GiftCatalogueModel* catalogue() { return &_catalogue; }

    // A tap on the cell in `row` with the recipient field's text.
    Q_INVOKABLE void choose(int row, const QString& recipient);
    // The close button.
    Q_INVOKABLE void close();

signals:
    void pointsServiceChanged();
    void balanceChanged();
    // The choice: a catalogue gift and the trimmed recipient (maybe empty),
    // or gifts::kClosingId with nothing.
    void gift(int giftId, const QString& giftName, const QString& recipient);
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _balanceMoved();

    QPointer<GlobalPointsService> _points;
    GiftCatalogueModel _catalogue;
};
