/*
 * Presents two stored collections, quick replies and channel backgrounds, as list models with a
 * section object each for user input. The models keep no rows: count and rowData read the holder's
 * current state. An edit goes from the section to the holder, whose change signal makes the model
 * reset and the views read again, so the sections never touch the rows themselves.
 */
#include "screens/settings/list_sections.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"
#include "views/data_image.h"
#include "views/data_image_provider.h"

#include <QUrl>

namespace {

constexpr auto kSavedColor = "#2e7d32";

} // namespace

// --- quick replies ------------------------------------------------------------------------

QuickRepliesModel::QuickRepliesModel(QuickRepliesNotifier& replies, QObject* parent)
    : RowListModel({ { TextRole, "text" } }, parent)
    , _replies(replies)
{
    connect(&replies, &NotifierBase::changed, this, [this] {
        // The holder has already changed by now and there is nothing to copy; the empty reset just
        // makes views drop what they read before.
        beginResetModel();
        endResetModel();
        emit countChanged();
    });
}

int QuickRepliesModel::count() const { return int(_replies.state().size()); }

QVariant QuickRepliesModel::rowData(int i, int role) const
{
    if (role == TextRole || role == Qt::DisplayRole)
        return _replies.state().at(i);
    return {};
}

// _notifier is declared before _model and therefore bound first, which the model's construction
// relies on.
QuickRepliesSectionState::QuickRepliesSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(quickRepliesProvider))
    , _model(_notifier)
{
}

bool QuickRepliesSectionState::add(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    _notifier.addQuickReply(trimmed);
    return true;
}

void QuickRepliesSectionState::removeAt(int row) { _notifier.removeQuickReplyAt(row); }

// --- channel backgrounds ------------------------------------------------------------------

BackgroundsModel::BackgroundsModel(ChannelBackgroundNotifier& backgrounds, QObject* parent)
    : RowListModel({ { ChannelRole, "channel" },
                     { PictureRole, "picture" },
                     { ShownPictureRole, "shownPicture" },
                     { PreviewRole, "preview" } },
                   parent)
    , _backgrounds(backgrounds)
{
    connect(&backgrounds, &NotifierBase::changed, this, [this] {
        beginResetModel();
        endResetModel();
        emit countChanged();
    });
}

QString BackgroundsModel::shownPicture(const QString& picture)
{
    // The dots come on top of the limit: 50 characters stay as they are, 51 become 50 and "...",
    // 53 in total.
    return picture.size() > kShownPictureChars ? picture.left(kShownPictureChars) + QStringLiteral("...") : picture;
}

QUrl BackgroundsModel::previewSource(const QString& picture)
{
    const QString trimmed = picture.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Data addresses are checked for decodability and served through DataImageProvider; other
    // addresses go to the view unchecked, so a load can still fail there.
    if (trimmed.startsWith(QLatin1String("data:image/")))
        return data_image::isDecodableDataImage(trimmed) ? DataImageProvider::url(trimmed) : QUrl();
    return QUrl(trimmed);
}

int BackgroundsModel::count() const { return int(_backgrounds.state().size()); }

QVariant BackgroundsModel::rowData(int i, int role) const
{
    // The holder's own order of channels.
    const TextMap& map = _backgrounds.state();
    // A row is a position in the map: row 2 is two entries on from the first. No end check
    // follows, so `i` must be below count().
    auto it = map.cbegin();
    std::advance(it, i);
    switch (role) {
    case ChannelRole:
    case Qt::DisplayRole:
        return it.key();
    case PictureRole:
        return it.value();
    case ShownPictureRole:
        return shownPicture(it.value());
    case PreviewRole:
        return previewSource(it.value());
    default:
        return {};
    }
}

BackgroundsSectionState::BackgroundsSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(channelBackgroundProvider))
    , _model(_notifier)
{
}

bool BackgroundsSectionState::add(const QString& channel, const QString& picture)
{
    const QString name = channel.trimmed();
    const QString address = picture.trimmed();
    if (name.isEmpty() || address.isEmpty())
        return false;
    _notifier.setBackgroundForChannel(name, address);
    emit snackBarRequested(kAddedText + name, kSnackMs, QStringLiteral("check_circle"), QLatin1String(kSavedColor));
    return true;
}

void BackgroundsSectionState::edit(const QString& channel, const QString& picture)
{
    // Unlike in add, a blank picture is passed on, since that is how an entry is removed here. The
    // channel is used as given because it names an existing entry.
    _notifier.setBackgroundForChannel(channel, picture.trimmed());
    emit snackBarRequested(kUpdatedText + channel, kSnackMs, QStringLiteral("check_circle"), QLatin1String(kSavedColor));
}

void BackgroundsSectionState::remove(const QString& channel) { _notifier.removeBackgroundForChannel(channel); }
