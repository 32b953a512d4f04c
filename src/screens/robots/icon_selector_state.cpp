/*
 * Runs the page that picks an icon for one nick, from a fixed emoji grid or the packaged avatar
 * pictures. Setting the nick loads its stored icon as the selection; a tap replaces the selection,
 * and saving writes it to the shared icon table. The selection passes through _setSelection, which
 * keeps both choice lists and the preview in step. Until the user chooses something, changes in
 * the table also move the selection; afterwards they affect only what is reported as stored.
 * Pictures travel as text with an asset prefix and become a loadable address only through
 * assetSource.
 */
#include "screens/robots/icon_selector_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"

#include <iterator>

namespace {

// The grid, in its order; an emoji may stand more than once.
constexpr const char16_t* kPalette[] = {
    u"\U0001F600",
    u"\U0001F603",
    u"\U0001F604",
    u"\U0001F601",
    u"\U0001F606",
    u"\U0001F605",
    u"\U0001F923",
    u"\U0001F602",
    u"\U0001F642",
    u"\U0001F643",
    u"\U0001F609",
    u"\U0001F60A",
    u"\U0001F607",
    u"\U0001F970",
    u"\U0001F60D",
    u"\U0001F929",
    u"\U0001F618",
    u"\U0001F617",
    u"\U0001F61A",
    u"\U0001F619",
    u"\U0001F60B",
    u"\U0001F61B",
    u"\U0001F61C",
    u"\U0001F92A",
    u"\U0001F61D",
    u"\U0001F911",
    u"\U0001F917",
    u"\U0001F92D",
    u"\U0001F92B",
    u"\U0001F914",
    u"\U0001F910",
    u"\U0001F928",
    u"\U0001F610",
    u"\U0001F611",
    u"\U0001F636",
    u"\U0001F60F",
    u"\U0001F612",
    u"\U0001F644",
    u"\U0001F62C",
    u"\U0001F925",
    u"\U0001F60C",
    u"\U0001F614",
    u"\U0001F62A",
    u"\U0001F924",
    u"\U0001F634",
    u"\U0001F637",
    u"\U0001F912",
    u"\U0001F915",
    u"\U0001F922",
    u"\U0001F92E",
    u"\U0001F927",
    u"\U0001F975",
    u"\U0001F976",
    u"\U0001F636\u200D\U0001F32B\uFE0F",
    u"\U0001F635",
    u"\U0001F635\u200D\U0001F4AB",
    u"\U0001F92F",
    u"\U0001F920",
    u"\U0001F973",
    u"\U0001F60E",
    u"\U0001F913",
    u"\U0001F9D0",
    u"\U0001F615",
    u"\U0001F61F",
    u"\U0001F641",
    u"\u2639\uFE0F",
    u"\U0001F62E",
    u"\U0001F62F",
    u"\U0001F632",
    u"\U0001F633",
    u"\U0001F97A",
    u"\U0001F626",
    u"\U0001F627",
    u"\U0001F628",
    u"\U0001F630",
    u"\U0001F625",
    u"\U0001F622",
    u"\U0001F62D",
    u"\U0001F631",
    u"\U0001F616",
    u"\U0001F623",
    u"\U0001F61E",
    u"\U0001F613",
    u"\U0001F629",
    u"\U0001F62B",
    u"\U0001F971",
    u"\U0001F624",
    u"\U0001F621",
    u"\U0001F620",
    u"\U0001F92C",
    u"\U0001F608",
    u"\U0001F47F",
    u"\U0001F480",
    u"\u2620\uFE0F",
    u"\U0001F4A9",
    u"\U0001F921",
    u"\U0001F479",
    u"\U0001F47A",
    u"\U0001F47B",
    u"\U0001F47D",
    u"\U0001F47E",
    u"\U0001F916",
    u"\U0001F63A",
    u"\U0001F638",
    u"\U0001F639",
    u"\U0001F63B",
    u"\U0001F63C",
    u"\U0001F63D",
    u"\U0001F640",
    u"\U0001F63F",
    u"\U0001F63E",
    u"\U0001F648",
    u"\U0001F649",
    u"\U0001F64A",
    u"\U0001F48B",
    u"\U0001F48C",
    u"\U0001F498",
    u"\U0001F49D",
    u"\U0001F496",
    u"\U0001F497",
    u"\U0001F493",
    u"\U0001F49E",
    u"\U0001F495",
    u"\U0001F49F",
    u"\u2763\uFE0F",
    u"\U0001F494",
    u"\u2764\uFE0F\u200D\U0001F525",
    u"\u2764\uFE0F\u200D\U0001FA79",
    u"\u2764\uFE0F",
    u"\U0001F9E1",
    u"\U0001F49B",
    u"\U0001F49A",
    u"\U0001F499",
    u"\U0001F49C",
    u"\U0001F5A4",
    u"\U0001F90D",
    u"\U0001F90E",
    u"\U0001F4AF",
    u"\U0001F4A2",
    u"\U0001F4A5",
    u"\U0001F4AB",
    u"\U0001F4A6",
    u"\U0001F4A8",
    u"\U0001F573\uFE0F",
    u"\U0001F4A3",
    u"\U0001F4AC",
    u"\U0001F441\uFE0F\u200D\U0001F5E8\uFE0F",
    u"\U0001F5E8\uFE0F",
    u"\U0001F5EF\uFE0F",
    u"\U0001F4AD",
    u"\U0001F4A4",
    u"\U0001F44B",
    u"\U0001F91A",
    u"\U0001F590\uFE0F",
    u"\u270B",
    u"\U0001F596",
    u"\U0001F44C",
    u"\U0001F90C",
    u"\U0001F90F",
    u"\u270C\uFE0F",
    u"\U0001F91E",
    u"\U0001F91F",
    u"\U0001F918",
    u"\U0001F919",
    u"\U0001F448",
    u"\U0001F449",
    u"\U0001F446",
    u"\U0001F595",
    u"\U0001F447",
    u"\u261D\uFE0F",
    u"\U0001F44D",
    u"\U0001F44E",
    u"\u270A",
    u"\U0001F44A",
    u"\U0001F91B",
    u"\U0001F91C",
    u"\U0001F44F",
    u"\U0001F64C",
    u"\U0001F450",
    u"\U0001F932",
    u"\U0001F91D",
    u"\U0001F64F",
    u"\u270D\uFE0F",
    u"\U0001F485",
    u"\U0001F933",
    u"\U0001F4AA",
    u"\U0001F9BE",
    u"\U0001F9BF",
    u"\U0001F9B5",
    u"\U0001F9B6",
    u"\U0001F442",
    u"\U0001F9BB",
    u"\U0001F443",
    u"\U0001F9E0",
    u"\U0001FAC0",
    u"\U0001FAC1",
    u"\U0001F9B7",
    u"\U0001F9B4",
    u"\U0001F440",
    u"\U0001F441\uFE0F",
    u"\U0001F445",
    u"\U0001F444",
    u"\U0001F48B",
    u"\U0001FA78",
    u"\U0001F476",
    u"\U0001F9D2",
    u"\U0001F466",
    u"\U0001F467",
    u"\U0001F9D1",
    u"\U0001F471",
    u"\U0001F468",
    u"\U0001F9D4",
    u"\U0001F468\u200D\U0001F9B0",
    u"\U0001F468\u200D\U0001F9B1",
    u"\U0001F468\u200D\U0001F9B3",
    u"\U0001F468\u200D\U0001F9B2",
    u"\U0001F469",
    u"\U0001F469\u200D\U0001F9B0",
    u"\U0001F9D3",
    u"\U0001F474",
    u"\U0001F475",
    u"\U0001F64D",
    u"\U0001F64E",
    u"\U0001F645",
    u"\U0001F646",
    u"\U0001F481",
    u"\U0001F64B",
    u"\U0001F9CF",
    u"\U0001F647",
    u"\U0001F926",
    u"\U0001F937",
    u"\U0001F46E",
    u"\U0001F575\uFE0F",
    u"\U0001F482",
    u"\U0001F977",
    u"\U0001F477",
    u"\U0001F934",
    u"\U0001F478",
    u"\U0001F473",
    u"\U0001F472",
    u"\U0001F9D5",
    u"\U0001F935",
    u"\U0001F470",
    u"\U0001F930",
    u"\U0001F931",
    u"\U0001F47C",
    u"\U0001F385",
    u"\U0001F936",
    u"\U0001F9B8",
    u"\U0001F9B9",
    u"\U0001F9D9",
    u"\U0001F9DA",
    u"\U0001F9DB",
    u"\U0001F9DC",
    u"\U0001F9DD",
    u"\U0001F9DE",
    u"\U0001F9DF",
    u"\U0001F486",
    u"\U0001F487",
    u"\U0001F6B6",
    u"\U0001F9CD",
    u"\U0001F9CE",
    u"\U0001F3C3",
    u"\U0001F483",
    u"\U0001F57A",
    u"\U0001F574\uFE0F",
    u"\U0001F46F",
    u"\U0001F9D8",
    u"\U0001F9D7",
    u"\U0001F93A",
    u"\U0001F3C7",
    u"\u26F7\uFE0F",
    u"\U0001F3C2",
    u"\U0001F3CC\uFE0F",
    u"\U0001F3C4",
    u"\U0001F6A3",
    u"\U0001F3CA",
    u"\u26F9\uFE0F",
    u"\U0001F3CB\uFE0F",
    u"\U0001F6B4",
    u"\U0001F6B5",
    u"\U0001F938",
    u"\U0001F93D",
    u"\U0001F93E",
    u"\U0001F939",
    u"\U0001F9D7",
    u"\U0001F93C",
    u"\U0001F939\u200D\u2642\uFE0F",
    u"\U0001F939\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2642\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2642\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2642\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2642\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
    u"\U0001F9D8\u200D\u2642\uFE0F",
    u"\U0001F9D8\u200D\u2640\uFE0F",
};
// Adding or removing an emoji without adjusting kPaletteSize in the header stops the build here.
static_assert(int(std::size(kPalette)) == IconSelectorState::kPaletteSize);

// The path is stored without the asset prefix, which is added when the icon value is built. Both
// texts are read as UTF-8.
struct AvatarPicture {
    const char* path;
    const char* label;
};
constexpr AvatarPicture kAvatarPictures[] = {
    { "assets/avatars/avatar_llorando.png", "Llorando" },
};

// Emoji get an empty label and an empty picture address, which is how a view tells them from image
// tiles.
QList<IconChoicesModel::Choice> paletteChoices()
{
    QList<IconChoicesModel::Choice> choices;
    for (const QString& emoji : IconSelectorState::paletteEmoji())
        choices.append({ emoji, QString(), QUrl() });
    return choices;
}

// Each picture yields two forms of one path: the icon value to be stored,
// "asset:assets/avatars/avatar_llorando.png", and the address to load,
// "qrc:/assets/avatars/avatar_llorando.png". Deriving the second through assetSource keeps the
// strip and the preview on the same rule.
QList<IconChoicesModel::Choice> avatarChoices()
{
    QList<IconChoicesModel::Choice> choices;
    for (const AvatarPicture& picture : kAvatarPictures) {
        const QString icon = IconSelectorState::kAssetPrefix + QString::fromUtf8(picture.path);
        choices.append({ icon, QString::fromUtf8(picture.label), IconSelectorState::assetSource(icon) });
    }
    return choices;
}

} // namespace

// The choices are fixed from here on, which is why the header can declare count as a constant
// property.
IconChoicesModel::IconChoicesModel(QList<Choice> choices, QObject* parent)
    : RowListModel({ { IconRole, "glyph" },
                     { LabelRole, "label" },
                     { PictureRole, "picture" },
                     { SelectedRole, "selected" } },
                   parent)
    , _choices(std::move(choices))
{
}

QVariant IconChoicesModel::rowData(int i, int role) const
{
    const Choice& choice = _choices.at(i);
    switch (role) {
    case IconRole:
        return choice.icon;
    case LabelRole:
        return choice.label;
    case PictureRole:
        return choice.picture;
    case SelectedRole:
        // The texts must match unit for unit: a heart with its variation selector U+FE0F and one
        // without it are different icons here. With no selection, no cell is marked.
        return _selection.has_value() && *_selection == choice.icon;
    default:
        return {};
    }
}

void IconChoicesModel::setSelection(const std::optional<QString>& selection)
{
    // Skipping an unchanged selection spares the views a pass over the whole grid.
    if (_selection == selection)
        return;
    _selection = selection;
    // The old and the new icon may each stand at several places, so the whole range is announced
    // instead of looking the cells up. Only the selected mark is named, so views need not reload
    // glyphs or pictures. An empty list has no last index to announce.
    if (!_choices.isEmpty())
        emit dataChanged(index(0), index(count() - 1), { SelectedRole });
}

// Both lists are built once and live as members, so the pointers given to QML stay valid as long
// as this object does.
IconSelectorState::IconSelectorState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _icons(scope.read(userIconsProvider))
    , _palette(paletteChoices())
    , _avatars(avatarChoices())
{
    connect(&_icons, &NotifierBase::changed, this, [this] {
        // The table may finish loading after the page opened: until the
        // user picks something, the page shows what it holds for the nick.
        if (!_userChose)
            _setSelection(_storedIcon());
        // Sent for any change of the table, even after the user has chosen, because hasStoredIcon
        // reads the table and not the selection.
        emit storedIconChanged();
    });
}

QStringList IconSelectorState::paletteEmoji()
{
    QStringList emoji;
    // Each entry is read up to its terminating null, so joined sequences of several code points,
    // such as the heart on fire, stay one string and one cell.
    for (const char16_t* entry : kPalette)
        emoji.append(QString::fromUtf16(entry));
    return emoji;
}

// These are the same values the avatar strip offers as icons, built from the same table, so a
// stored one can be matched against them.
QStringList IconSelectorState::avatarIcons()
{
    QStringList icons;
    for (const AvatarPicture& picture : kAvatarPictures)
        icons.append(kAssetPrefix + QString::fromUtf8(picture.path));
    return icons;
}

// Maps "asset:assets/avatars/avatar_llorando.png" to "qrc:/assets/avatars/avatar_llorando.png". An
// emoji, a bare "asset:", "asset:/x.png" and "asset:a/../b.png" all give an empty address. The
// check for two dots looks at the text and not at path segments, so a file name such as "a..b.png"
// is refused as well. It does not test whether the resource exists.
QUrl IconSelectorState::assetSource(const QString& icon)
{
    if (!icon.startsWith(kAssetPrefix))
        return {};
    const QString path = icon.mid(kAssetPrefix.size());
    // Only a relative path inside the packaged pictures.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")))
        return {};
    return QUrl(QStringLiteral("qrc:/") + path);
}

void IconSelectorState::setNick(const QString& nick)
{
    // Setting the same nick again keeps a choice the user has made but not saved.
    if (nick == _nick)
        return;
    // The nick must change before the lookup below, because _storedIcon reads _nick and would
    // otherwise return the icon of the previous nick.
    _nick = nick;
    // The page opens with what the table holds for the nick.
    _userChose = false;
    // The selection is settled before nickChanged goes out, so a handler of that signal already
    // sees the new nick together with its icon.
    _setSelection(_storedIcon());
    emit nickChanged();
    emit storedIconChanged();
}

QString IconSelectorState::title() const { return QStringLiteral("Seleccionar Icono para ") + _nick; }

// Empty both without a selection and for an emoji, since assetSource answers only to the asset
// prefix. The page then has previewText to show.
QUrl IconSelectorState::previewPicture() const
{
    return _selection ? assetSource(*_selection) : QUrl();
}

QString IconSelectorState::previewText() const
{
    // A picture's icon value is a path, not something to show as text, so the nick's initial is
    // given in its place.
    if (!_selection || _selection->startsWith(kAssetPrefix))
        return fallbackText();
    return *_selection;
}

QString IconSelectorState::fallbackText() const
{
    // Leading blanks are dropped first, so " ana" gives "A". A first character stored as a
    // surrogate pair takes two units; cutting after one would leave half a character. Upper-casing
    // may lengthen the result, as "ß" becomes "SS".
    const QString trimmed = _nick.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A whole character, also when it lies outside the basic plane.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

bool IconSelectorState::hasStoredIcon() const { return _storedIcon().has_value(); }

void IconSelectorState::select(const QString& icon)
{
    // An empty text would otherwise count as a selection, because canSave asks only whether a
    // value is present. Other texts are taken as they are, without a check against the two lists.
    if (icon.isEmpty())
        return;
    // Set even when the tapped icon is already selected: the tap confirms it, and later table
    // changes no longer replace it.
    _userChose = true;
    _setSelection(icon);
}

QString IconSelectorState::save()
{
    // With nothing selected the table is left alone and no message is shown.
    if (!_selection)
        return {};
    // Copied before the table is written, because a change of the table can run the handler in the
    // constructor and replace _selection. The caller thus gets back exactly the icon that was
    // handed to the table.
    const QString icon = *_selection;
    _icons.setIcon(_nick, icon);
    emit snackBarRequested(QStringLiteral("Icono actualizado para ") + _nick);
    return icon;
}

void IconSelectorState::removeIcon()
{
    _icons.removeIcon(_nick);
    // Removing counts as a choice too. Without this, a later change of the table could fill the
    // cleared selection again.
    _userChose = true;
    _setSelection(std::nullopt);
    emit snackBarRequested(QStringLiteral("Icono personalizado eliminado para ") + _nick);
}

std::optional<QString> IconSelectorState::_storedIcon() const
{
    // The table is looked up by the key that keyOf derives, not by the nick as typed. An empty key
    // stands for no nick, and so for no icon.
    const QString key = UserIconsNotifier::keyOf(_nick);
    if (key.isEmpty())
        return std::nullopt;
    const auto& table = _icons.state();
    // A lookup that does not insert, so a nick without an entry stays distinct from one with an
    // empty icon.
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// The one place that writes _selection. Both lists are told, so picking an emoji also clears the
// mark on an avatar and the reverse. The signal comes last, when lists and preview already agree.
void IconSelectorState::_setSelection(const std::optional<QString>& selection)
{
    if (_selection == selection)
        return;
    _selection = selection;
    _palette.setSelection(selection);
    _avatars.setSelection(selection);
    emit selectionChanged();
}
