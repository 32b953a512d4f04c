/*
 * Lets each channel role be given an emoji: a preset or a typed code becomes an image address,
 * which is remembered for the page and sent to the notifier's update call for that role.
 * showEmojiPicker has to name a role first, since pickPreset and submitCode do nothing while
 * `_pickerRole` is empty. Both end in applyToRole and then closePicker. The shown rows are worked
 * out afresh by _refreshRows, after a pick and after each change the notifier reports. The row
 * number ties everything together: `rows()`, `_values` and `_picked` must keep the same order and
 * length.
 */
#include "screens/emoji_roles/emoji_config_state.h"

#include "models/emoji_config.h"
#include "providers/composer_preference_providers.h"
#include "providers/provider_scope.h"

#include <QRegularExpression>

namespace {

// One code point or more in hexadecimal, each after an optional "u+" (the
// text is lower-cased first), parted by single blanks or hyphens: nothing
// in it can change what the address points at beyond the emoji's name.
const QRegularExpression& codePattern()
{
    // Built once and shared by later calls. It knows lower case only, so the caller has to
    // lower-case first. "1f468 200d" passes as two groups; "1f468  200d" fails because two blanks
    // stand between the groups, and a run of seven digits fails on the limit of six.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:u\\+)?[0-9a-f]{1,6}(?:[ -](?:u\\+)?[0-9a-f]{1,6})*$"));
    return pattern;
}

} // namespace

// --- presets ----------------------------------------------------------------------------

const std::array<EmojiPresetsModel::Preset, 12>& EmojiPresetsModel::presets()
{
    // The position here is the row number in the model. The array size is fixed: taking an entry
    // out without lowering the 12 still compiles and leaves an empty preset at the end.
    static const std::array<Preset, 12> list { {
        { QStringLiteral("Corona"), QStringLiteral("1f451") },
        { QStringLiteral("Estrella"), QStringLiteral("2b50") },
        { QStringLiteral("Micrófono"), QStringLiteral("1f3a4") },
        { QStringLiteral("Persona"), QStringLiteral("1f464") },
        { QStringLiteral("Robot"), QStringLiteral("1f916") },
        { QStringLiteral("Escudo"), QStringLiteral("1f6e1") },
        { QStringLiteral("Medalla"), QStringLiteral("1f3c5") },
        { QStringLiteral("Trofeo"), QStringLiteral("1f3c6") },
        { QStringLiteral("Llave"), QStringLiteral("1f511") },
        { QStringLiteral("Candado"), QStringLiteral("1f512") },
        { QStringLiteral("Faro"), QStringLiteral("1f6a8") },
        { QStringLiteral("Bandera"), QStringLiteral("1f3f4") },
    } };
    return list;
}

EmojiPresetsModel::EmojiPresetsModel(QObject* parent)
    : RowListModel({ { NameRole, "name" }, { UrlRole, "url" }, { SelectedRole, "selected" } }, parent)
{
    // Appended in the order of `presets()`, so row i of `_urls` belongs to preset i; rowData and
    // urlAt rely on that.
    for (const Preset& preset : presets())
        _urls.append(EmojiConfig::getEmojiFromUrl(preset.unicode));
}

QVariant EmojiPresetsModel::rowData(int i, int role) const
{
    switch (role) {
    case NameRole:
        return presets().at(i).name;
    case UrlRole:
        return _urls.at(i);
    case SelectedRole:
        // An exact text comparison: a role whose value is a plain emoji, or another address for
        // the same picture, marks no preset.
        return _selection.has_value() && *_selection == _urls.at(i);
    default:
        return {};
    }
}

void EmojiPresetsModel::setSelection(const std::optional<QString>& selection)
{
    if (_selection == selection)
        return;
    _selection = selection;
    // The old and the new selected cell may be anywhere in the list, so the whole range is
    // announced, but for the one role that can have changed.
    emit dataChanged(index(0), index(count() - 1), { SelectedRole });
}

// --- role rows --------------------------------------------------------------------------

const std::array<EmojiRolesModel::RoleRow, 6>& EmojiRolesModel::rows()
{
    // rowOf takes the first match, so each short name must stay unique. It compares short names
    // and not titles: "Dueño" gives row 0, "Dueño del Canal" gives none.
    static const std::array<RoleRow, 6> list { {
        { QStringLiteral("Dueño del Canal"), QStringLiteral("Dueño"), Field::Owner },
        { QStringLiteral("Operador"), QStringLiteral("Operador"), Field::Operator },
        { QStringLiteral("Halfop"), QStringLiteral("Halfop"), Field::Halfop },
        { QStringLiteral("Voz"), QStringLiteral("Voz"), Field::Voice },
        { QStringLiteral("Usuario Normal"), QStringLiteral("Usuario"), Field::User },
        { QStringLiteral("Robot"), QStringLiteral("Robot"), Field::Robot },
    } };
    return list;
}

std::optional<int> EmojiRolesModel::rowOf(const QString& shortName)
{
    for (int row = 0; row < int(rows().size()); ++row)
        if (rows().at(row).shortName == shortName)
            return row;
    return std::nullopt;
}

QString EmojiRolesModel::fieldOf(const EmojiConfig& config, Field field)
{
    switch (field) {
    case Field::Owner:
        return config.ownerEmoji();
    case Field::Operator:
        return config.operatorEmoji();
    case Field::Halfop:
        return config.halfopEmoji();
    case Field::Voice:
        return config.voiceEmoji();
    case Field::User:
        return config.userEmoji();
    case Field::Robot:
        return config.robotEmoji();
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new Field is left unhandled.
    return {};
}

bool EmojiRolesModel::isPicture(const QString& value)
{
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
}

QUrl EmojiRolesModel::pictureOf(const QString& value)
{
    if (!isPicture(value))
        return {};
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

EmojiRolesModel::EmojiRolesModel(QObject* parent)
    : RowListModel({
                       { TitleRole, "title" },
                       { ShortNameRole, "shortName" },
                       { ValueRole, "value" },
                       { IsPictureRole, "isPicture" },
                       { PictureRole, "picture" },
                   },
                   parent)
{
}

QVariant EmojiRolesModel::rowData(int i, int role) const
{
    const RoleRow& row = rows().at(i);
    const QString& value = _values.at(i);
    switch (role) {
    case TitleRole:
        return row.title;
    case ShortNameRole:
        return row.shortName;
    case ValueRole:
        return value;
    case IsPictureRole:
        return isPicture(value);
    case PictureRole:
        return pictureOf(value);
    default:
        return {};
    }
}

void EmojiRolesModel::setValues(const std::array<QString, 6>& values)
{
    for (int row = 0; row < count(); ++row) {
        if (_values.at(row) == values.at(row))
            continue;
        _values.at(row) = values.at(row);
        // The three roles are all derived from the one value, so they are announced together;
        // title and short name never change.
        emit dataChanged(index(row), index(row), { ValueRole, IsPictureRole, PictureRole });
    }
}

// --- the page ---------------------------------------------------------------------------

EmojiConfigState::EmojiConfigState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _notifier(scope.read(emojiConfigProvider))
{
    // Fills the rows once by hand, because the connection below brings only later changes.
    _refreshRows();
    // The stored record may arrive after the page opened, and other views
    // may change it: the rows follow it for every role not picked here.
    connect(&_notifier, &NotifierBase::changed, this, &EmojiConfigState::_refreshRows);
}

QString EmojiConfigState::pickerTitle() const
{
    return _pickerRole.isEmpty() ? QString() : QStringLiteral("Seleccionar Emoji para ") + _pickerRole;
}

std::optional<QString> EmojiConfigState::selectedEmojiForRole(const QString& shortName) const
{
    const std::optional<int> row = EmojiRolesModel::rowOf(shortName);
    if (!row)
        return std::nullopt;
    // A pick wins over the record from then on, even if another view changes the record later. An
    // empty string that was picked counts too, as the optional then holds a value.
    if (_picked.at(*row))
        return _picked.at(*row);
    return EmojiRolesModel::fieldOf(_notifier.state(), EmojiRolesModel::rows().at(*row).field);
}

bool EmojiConfigState::showEmojiPicker(const QString& shortName)
{
    if (!EmojiRolesModel::rowOf(shortName))
        return false;
    _setCodeError(QString());
    // Set before pickerChanged goes out, so a sheet that opens on the signal already finds the
    // right preset marked. Opening the same role again sends no signal but still refreshes the
    // mark and clears the error.
    _presets.setSelection(selectedEmojiForRole(shortName));
    if (_pickerRole != shortName) {
        _pickerRole = shortName;
        emit pickerChanged();
    }
    return true;
}

void EmojiConfigState::closePicker()
{
    _setCodeError(QString());
    if (_pickerRole.isEmpty())
        return;
    _pickerRole.clear();
    emit pickerChanged();
}

void EmojiConfigState::pickPreset(int row)
{
    // The range check matters because urlAt answers a bad row with an empty string, which would
    // otherwise be stored as the role's emoji.
    if (_pickerRole.isEmpty() || row < 0 || row >= _presets.count())
        return;
    // Must come before closePicker, which clears `_pickerRole`, the very string passed here by
    // reference.
    applyToRole(_pickerRole, _presets.urlAt(row));
    closePicker();
}

bool EmojiConfigState::isValidCode(const QString& text)
{
    // Works on its own trimmed, lower-cased copy: " U+1F451 " is tested as "u+1f451" and accepted.
    return codePattern().match(text.trimmed().toLower()).hasMatch();
}

bool EmojiConfigState::submitCode(const QString& text)
{
    if (_pickerRole.isEmpty())
        return false;
    // A pasted code often brings blanks at its ends; they would become
    // hyphens in the address and name no emoji.
    const QString code = text.trimmed();
    // A blank field is no mistake, so an error left from an earlier try is removed instead of a
    // new one being set.
    if (code.isEmpty()) {
        _setCodeError(QString());
        return false;
    }
    if (!isValidCode(code)) {
        _setCodeError(kBadCodeText);
        return false;
    }
    // The code goes on trimmed but in the case it was typed, since isValidCode lower-cased only
    // its own copy.
    applyToRole(_pickerRole, EmojiConfig::getEmojiFromUrl(code));
    closePicker();
    return true;
}

void EmojiConfigState::clearCodeError() { _setCodeError(QString()); }

void EmojiConfigState::save() { emit snackBarRequested(kSavedText, kSnackMs); }

void EmojiConfigState::applyToRole(const QString& shortName, const QString& value)
{
    const std::optional<int> row = EmojiRolesModel::rowOf(shortName);
    if (!row)
        return;
    // Recorded before the notifier is told, so a refresh set off by the update already finds the
    // new pick.
    _picked.at(*row) = value;
    // The presets show the open sheet's role only; a change to another role must not move their
    // mark.
    if (_pickerRole == shortName)
        _presets.setSelection(value);
    switch (EmojiRolesModel::rows().at(*row).field) {
    case EmojiRolesModel::Field::Owner:
        _notifier.updateOwnerEmoji(value);
        break;
    case EmojiRolesModel::Field::Operator:
        _notifier.updateOperatorEmoji(value);
        break;
    case EmojiRolesModel::Field::Halfop:
        _notifier.updateHalfopEmoji(value);
        break;
    case EmojiRolesModel::Field::Voice:
        _notifier.updateVoiceEmoji(value);
        break;
    case EmojiRolesModel::Field::User:
        _notifier.updateUserEmoji(value);
        break;
    case EmojiRolesModel::Field::Robot:
        _notifier.updateRobotEmoji(value);
        break;
    }
    // The notifier tells only when the record changed; a pick of the value
    // already stored still shows as picked.
    _refreshRows();
}

void EmojiConfigState::_refreshRows()
{
    std::array<QString, 6> values;
    for (int row = 0; row < int(values.size()); ++row)
        values.at(row) = selectedEmojiForRole(EmojiRolesModel::rows().at(row).shortName).value_or(QString());
    // Passing all six values each time is harmless, since setValues announces only the rows that
    // differ.
    _roles.setValues(values);
}

void EmojiConfigState::_setCodeError(const QString& text)
{
    if (_codeError == text)
        return;
    _codeError = text;
    emit codeErrorChanged();
}
