/*
 * Feeds the gift grid and turns taps into signals. A change in the points service reaches
 * _balanceMoved(), which copies the balance into the catalogue model and then announces it; the
 * model's copy doubles as the last value announced. choose() checks the live balance and emits
 * either a gift or a snack bar text.
 */
#include "screens/gifts/gift_picker_state.h"

#include "services/global_points_service.h"

GiftCatalogueModel::GiftCatalogueModel(QObject* parent)
    : RowListModel({
                       { GiftIdRole, "giftId" },
                       { NameRole, "name" },
                       { EmojiRole, "emoji" },
                       { PriceRole, "price" },
                       { AffordableRole, "affordable" },
                   },
                   parent)
{
}

void GiftCatalogueModel::setBalance(int balance)
{
    if (balance == _balance)
        return;
    _balance = balance;
    // Only affordability depends on the balance, so that role alone is refreshed, over the whole
    // range. Without rows there would be no valid last index.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), { AffordableRole });
}

QVariant GiftCatalogueModel::rowData(int i, int role) const
{
    const GiftItem& gift = gifts::catalogue().at(i);
    switch (role) {
    case GiftIdRole: return gift.id;
    case Qt::DisplayRole:
    case NameRole: return gift.name;
    case EmojiRole: return gift.emoji;
    case PriceRole: return gift.price;
    case AffordableRole: return gifts::isAffordable(_balance, gift.price);
    default: return {};
    }
}

GiftPickerState::GiftPickerState(QObject* parent)
    : QObject(parent)
{
}

void GiftPickerState::setPointsService(GlobalPointsService* points)
{
    if (points == _points)
        return;
    // Otherwise the former service would still drive _balanceMoved().
    if (_points)
        disconnect(_points, nullptr, this, nullptr);
    _points = points;
    if (_points)
        connect(_points, &GlobalPointsService::balanceChanged, this, &GiftPickerState::_balanceMoved);
    emit pointsServiceChanged();
    // The new service need not emit anything on arrival, so its balance is compared at once; no
    // service counts as 0.
    _balanceMoved();
}

int GiftPickerState::balance() const { return _points ? _points->balance() : 0; }

void GiftPickerState::_balanceMoved()
{
    if (_catalogue.balance() == balance())
        return;
    _catalogue.setBalance(balance());
    emit balanceChanged();
}

void GiftPickerState::choose(int row, const QString& recipient)
{
    const QList<GiftItem>& items = gifts::catalogue();
    if (row < 0 || row >= items.size())
        return;
    const GiftItem& item = items.at(row);
    if (!gifts::isAffordable(balance(), item.price)) {
        emit snackBarRequested(gifts::shortfallText(item, balance()), kSnackMs);
        return;
    }
    emit gift(item.id, item.name, recipient.trimmed());
}

void GiftPickerState::close()
{
    const GiftItem sentinel = gifts::closingSentinel();
    emit gift(sentinel.id, sentinel.name, QString());
}
