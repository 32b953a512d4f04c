/*
 * Holds the gender, age and interests of a profile as editable values and writes them back to the
 * personal profile store. Edits stay in this object until saveProfile parses them and merges them
 * into the stored profile; the store's change signal then runs _loadFields, which overwrites the
 * fields. Ownership is worked out from the current nickname and the page's nick, apart from that
 * cycle. The avatar actions go past the store, to the avatar service, the browser and the removal
 * helper.
 */
#include "screens/profiles/sections/profile_personal_section_state.h"

#include "platform/url_launcher.h"
#include "providers/avatar_removal.h"
#include "providers/notification_settings_provider.h"
#include "providers/personal_profile_store.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/profile_common.h"
#include "services/avatar_service.h"
#include "services/network_web_api.h"
#include "utils/time_source.h"

#include <QRegularExpression>

ProfilePersonalSectionState::ProfilePersonalSectionState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this,
            &ProfilePersonalSectionState::_refreshOwn);
    // The editor follows the store: after a save (or the first read at
    // start) it shows what is stored.
    connect(&_scope.read(personalProfileProvider), &NotifierBase::changed, this,
            &ProfilePersonalSectionState::_loadFields);
    _loadFields();
}

void ProfilePersonalSectionState::setNick(const QString& nick)
{
    if (nick == _nick)
        return;
    _nick = nick;
    _own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    emit ownChanged();
}

void ProfilePersonalSectionState::_refreshOwn()
{
    const bool own = profiles::isOwnProfile(_scope.read(currentNicknameProvider).state(), _nick);
    // Unlike in setNick, the page's nick has not changed here, so ownChanged is needed only when
    // the answer flips.
    if (own == _own)
        return;
    _own = own;
    emit ownChanged();
}

void ProfilePersonalSectionState::_loadFields()
{
    const PersonalProfile& stored = _scope.read(personalProfileProvider).state();
    if (stored.gender != _selectedGender) {
        _selectedGender = stored.gender;
        emit selectedGenderChanged();
    }
    // Told even when unchanged: a field may show typed text that was not
    // saved, and it goes back to what is stored.
    _ageText = stored.age ? QString::number(*stored.age) : QString();
    emit ageTextChanged();
    _interestsText = stored.interests.join(QStringLiteral(", "));
    emit interestsTextChanged();
}

void ProfilePersonalSectionState::setAgeText(const QString& text)
{
    if (text == _ageText)
        return;
    _ageText = text;
    emit ageTextChanged();
}

void ProfilePersonalSectionState::setInterestsText(const QString& text)
{
    if (text == _interestsText)
        return;
    _interestsText = text;
    emit interestsTextChanged();
}

std::optional<int> ProfilePersonalSectionState::_parseAge(const QString& text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!wholeNumber.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern accepts digits of any length, so the range of int is checked here: " 42 " gives
    // 42, while "99999999999" makes ok false and gives no age.
    const int age = t.toInt(&ok);
    return ok ? std::optional<int>(age) : std::nullopt;
}

QStringList ProfilePersonalSectionState::_parseInterests(const QString& text)
{
    QStringList out;
    // "cine, , música," splits into "cine", " ", " música" and "", and gives "cine" and "música".
    for (const QString& piece : text.split(u','))
        if (const QString t = piece.trimmed(); !t.isEmpty())
            out.append(t);
    return out;
}

QString ProfilePersonalSectionState::genderSymbol(const QString& code)
{
    if (code == QStringLiteral("M"))
        return QStringLiteral("♂");
    if (code == QStringLiteral("F"))
        return QStringLiteral("♀");
    // The codes match exactly, so "O" and a lower-case "m" both end here.
    return QStringLiteral("⚧");
}

void ProfilePersonalSectionState::selectGender(const QString& code, bool selected)
{
    // With selected false the code plays no part: whichever chip reports it, the choice becomes
    // empty.
    const std::optional<QString> next = selected ? std::optional<QString>(code) : std::nullopt;
    if (next == _selectedGender)
        return;
    _selectedGender = next;
    emit selectedGenderChanged();
}

void ProfilePersonalSectionState::saveProfile()
{
    PersonalProfileNotifier& store = _scope.read(personalProfileProvider);
    UserProfile::Changes changes;
    // An absent gender or age keeps what the profile had.
    if (_selectedGender)
        changes.gender = _selectedGender;
    if (const std::optional<int> age = _parseAge(_ageText))
        changes.age = age;
    // Set without a condition, unlike gender and age: an emptied field passes an empty list on.
    changes.interests = _parseInterests(_interestsText);
    // The merged copy is complete before save, whose change signal refills the very fields it was
    // built from.
    const UserProfile edited = store.state().toUserProfile(_nick).copyWith(changes);

    emit snackBarRequested(kSavedText, kSavedSnackMs, QString());
    store.save(PersonalProfile::fromUserProfile(edited));
    // Taken from the merged profile, not from the chips: with no chip selected, a stored gender is
    // published again.
    if (edited.gender())
        _scope.read(notificationSettingsProvider).setGender(genderSymbol(*edited.gender()));
    // Shown once the first confirmation has gone.
    _scope.time().singleShot(kSavedSnackMs, this,
                             [this] { emit snackBarRequested(kUpdatedText, kUpdatedSnackMs, QString()); });
}

void ProfilePersonalSectionState::generateAvatar()
{
    AvatarService::invalidateCache(_nick);
    AvatarService::invalidateAllCache();
    openAddressWith(urlLauncher(), network_web_api::avatarPageUrl(_nick));
}

void ProfilePersonalSectionState::removeAvatar()
{
    if (removeOwnCustomAvatar(_scope, _nick))
        emit snackBarRequested(kAvatarRemovedText, kAvatarSnackMs, QStringLiteral("success"));
    else
        emit snackBarRequested(kAvatarNotRemovedText, kAvatarSnackMs, QStringLiteral("primary"));
}
