#pragma once

#include "app_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Values of one deployment of the network: server and service hosts, service
// nicks, the staff allow-list, service keys and an extra CA bundle. Read once
// at start from an INI file named by WYRMLIGHT_CONFIG (else
// <config folder>/wyrmlight/deployment.ini); every value missing or malformed
// there keeps its delivered default. Ports are not settings: the connection
// rules depend on the standard port numbers.
class APP_EXPORT DeploymentSettings {
public:
    // What a key holds; decides how a file value is checked.
    enum class Kind {
        Host,      // a bare host name or address: no scheme, no blanks, no '/'
        Url,       // an absolute http(s) address without a trailing '/'
        Text,      // any single-line text
        Nick,      // an IRC nick: no blanks, no ',' or '!' or '@'
        NickList,  // comma-separated nicks, stored lower-cased
        NickSlots, // comma-separated nicks in fixed places, case kept; a place may be empty
        FilePath,  // a path to a readable file
        HostList,  // comma-separated hosts (as Host); may be empty
        TextList,  // comma-separated single-line texts, case kept; may be empty
        WebPage,   // a web page's address without its scheme: a host, then an optional path
    };

    struct Entry {
        const char* key; // INI key, "group/name"
        Kind kind;
        const char* defaultValue;
        // An empty value is accepted and means "off" (a remote image set a
        // deployment, or an offline user, does without).
        bool emptyMeansOff = false;
    };

    // Every known key with its delivered value.
    static const std::vector<Entry>& entries();

    // The delivered values only.
    DeploymentSettings();

    // Delivered values overlaid with the valid values of `path`. A missing or
    // unreadable file yields the defaults.
    static DeploymentSettings load(const QString& path);

    // Where the file is looked for: WYRMLIGHT_CONFIG, else the user's
    // config folder.
    static QString defaultPath();

    // The settings of this process: loaded from defaultPath() on first use.
    static const DeploymentSettings& instance();
    // Tests replace the process settings (e.g. to point hosts at loopback).
    static void setInstance(const DeploymentSettings& settings);
    // Counts the replacements: what is derived from the process settings
    // stays valid while it is unchanged.
    static quint64 instanceRevision();

    QString value(const QString& key) const;
    QStringList list(const QString& key) const;
    // Returns false (and keeps the current value) when `value` is malformed
    // for the key's kind or the key is unknown.
    bool set(const QString& key, const QString& value);

    // IRC servers.
    QString alderServerHost() const { return value(QStringLiteral("irc/alder_host")); }
    QString birchServerHost() const { return value(QStringLiteral("irc/birch_host")); }
    QString cedarServerHost() const { return value(QStringLiteral("irc/cedar_host")); }
    QString larchServerHost() const { return value(QStringLiteral("irc/larch_host")); }
    QString networkIrcHost() const { return value(QStringLiteral("irc/network_host")); }
    QString nickServiceNick() const { return value(QStringLiteral("irc/nick_service_nick")); }
    QString globalServiceNick() const { return value(QStringLiteral("irc/global_service_nick")); }
    QString channelServiceNick() const { return value(QStringLiteral("irc/channel_service_nick")); }
    QString networkDomain() const { return value(QStringLiteral("network/domain")); }
    QString robotHost() const { return value(QStringLiteral("network/robot_host")); }
    // Lower-case nicks taken as robots by nick alone.
    QStringList robotNicks() const { return list(QStringLiteral("network/robot_nicks")); }
    // Nicks of the robots a user's robot list is pre-filled with, in order.
    QStringList builtinRobotNicks() const { return list(QStringLiteral("network/builtin_robots")); }
    // Emoji image hosts (scheme included, no trailing slash; empty: that
    // image set is off) and the account name in the WhatsApp-style image path.
    QString emojiCdnHost() const { return value(QStringLiteral("emoji/cdn_host")); }
    QString notoEmojiHost() const { return value(QStringLiteral("emoji/noto_host")); }
    QString emojiFallbackOwner() const { return value(QStringLiteral("emoji/fallback_owner")); }
    // Web services (scheme included, no trailing slash).
    QString webHost() const { return value(QStringLiteral("hosts/web")); }
    QString avatarHost() const { return value(QStringLiteral("hosts/avatar")); }
    QString channelDirectoryHost() const { return value(QStringLiteral("hosts/channel_directory")); }
    QString nickRegistrationHost() const { return value(QStringLiteral("hosts/nick_registration")); }
    // The page where a new channel is registered (the form is filled in
    // there, in the browser).
    QString channelRegistrationHost() const { return value(QStringLiteral("hosts/channel_registration")); }
    QString channelRegistrationPageUrl() const { return channelRegistrationHost() + QStringLiteral("/formulario.html"); }
    QString conferenceHost() const { return value(QStringLiteral("hosts/conference")); }
    // The start of every call's shared encryption key (the room name
    // follows); empty: calls are off. A secret: never logged.
    QString callKeyPrefix() const { return value(QStringLiteral("conference/call_key_prefix")); }
    QString translationHost() const { return value(QStringLiteral("hosts/translation")); }
    QString nickStyleApiHost() const { return value(QStringLiteral("hosts/nick_style_api")); }
    // The host attached images and videos are uploaded to (scheme
    // included, no trailing slash), its account name and upload preset.
    QString uploadApiHost() const { return value(QStringLiteral("upload/api_host")); }
    QString uploadAccount() const { return value(QStringLiteral("upload/account")); }
    QString uploadPreset() const { return value(QStringLiteral("upload/preset")); }
    // Where uploaded images and videos are served from (scheme included).
    QString mediaDeliveryHost() const { return value(QStringLiteral("upload/delivery_host")); }
    // The network's file host, and the voice clips' place on it (ends in "/").
    QString filesHost() const { return value(QStringLiteral("hosts/files")); }
    QString voiceClipLocation() const { return filesHost() + QStringLiteral("/audio/"); }
    // The network's web chat (scheme included, no trailing slash): the
    // origin of the links to a message.
    QString webChatOrigin() const { return value(QStringLiteral("hosts/web_chat")); }
    // The outside remote-desktop service's support page, opened in the
    // browser: the program itself gives no remote access.
    QString remoteSupportHost() const { return value(QStringLiteral("hosts/remote_support")); }
    QString remoteSupportPageUrl() const { return remoteSupportHost() + QStringLiteral("/support"); }
    // Nicks named in the credits; "" when the deployment names none.
    QString creditsLead() const { return value(QStringLiteral("credits/lead")); }
    // One place per acknowledgement row, in the rows' order; "" where the
    // deployment names nobody.
    QStringList creditsContributors() const;
    QStringList staffNicks() const { return list(QStringLiteral("staff/nicks")); }
    // The nick of the network's operator service, which takes the relayed
    // operator commands.
    QString ircopRelayNick() const { return value(QStringLiteral("ircop/relay_nick")); }
    // The network's virtual-host robot, which also takes vhost requests: its
    // nick on the wire and its name as the user is shown it.
    QString vhostBotNick() const { return value(QStringLiteral("services/vhost_bot_nick")); }
    QString vhostBotDisplayName() const { return value(QStringLiteral("services/vhost_bot_name")); }
    // The host every client of the services server has (a line from a
    // service's nick counts as the service's only from this host).
    QString servicesHost() const { return value(QStringLiteral("services/host")); }
    // The operators' web panel: its host name, and the address of its login
    // page that leads on to the user details.
    QString ircopPanelHost() const { return value(QStringLiteral("ircop/panel_host")); }
    QString ircopPanelUrl() const
    {
        return QStringLiteral("https://") + ircopPanelHost()
            + QStringLiteral("/unrealircd-webpanel/login/?timeout=1&redirect=%2Funrealircd-webpanel%2Fusers%2Fdetails.php");
    }
    // Hosts whose addresses may be local (loopback, private...) when content
    // named in messages is fetched; empty by default.
    QStringList allowedLocalHosts() const { return list(QStringLiteral("remote/allowed_local_hosts")); }
    // The video site's oEmbed host (scheme included, no trailing slash); its
    // "/oembed" is asked for the preview facts of the site's links.
    QString videoOembedHost() const { return value(QStringLiteral("hosts/video_oembed")); }
    QString videoOembedEndpoint() const { return videoOembedHost() + QStringLiteral("/oembed"); }
    // The GIF search API host (scheme included, no trailing slash) and the
    // key sent with each search; an empty key switches GIF search off. The
    // key is a secret of the deployment: never logged.
    QString gifSearchHost() const { return value(QStringLiteral("hosts/gif_search")); }
    QString gifApiKey() const { return value(QStringLiteral("gif/api_key")); }
    // The network radio's streaming host (scheme included, no trailing
    // slash): its stream, public page and now-playing API.
    QString radioHost() const { return value(QStringLiteral("hosts/radio")); }
    // Earlier names of the network's own radio station, still found in
    // users' stored preferences; each stands for that station.
    QStringList legacyRadioStationNames() const { return list(QStringLiteral("radio/legacy_station_names")); }
    // The page with the werewolf game's full rules, written without a
    // scheme as the interface shows it; it is opened over https.
    QString werewolfRulesPage() const { return value(QStringLiteral("werewolf/rules_page")); }
    // The logos drawn behind the messages with the "Lumenfall" and
    // "Corvane" themes.
    QString lumenfallLogoUrl() const;
    QString corvaneLogoUrl() const;
    // The robots the help assistant's welcome names, in order.
    QStringList helpBotNicks() const { return list(QStringLiteral("network/help_bot_nicks")); }
    // The code-hosting service that publishes the program's releases: its
    // API host and web host (scheme included, no trailing slash) and the
    // repository's owner and name (letters, digits, '.', '_' and '-').
    QString codeHostingApiHost() const { return value(QStringLiteral("hosts/code_hosting_api")); }
    QString codeHostingHost() const { return value(QStringLiteral("hosts/code_hosting")); }
    QString updatesOwner() const { return value(QStringLiteral("updates/owner")); }
    QString updatesRepository() const { return value(QStringLiteral("updates/repository")); }
    // PEM bundle of extra CAs trusted beside the system store; empty for none.
    QString extraCaBundle() const { return value(QStringLiteral("tls/extra_ca_bundle")); }

    static bool isValid(Kind kind, const QString& value);

private:
    QHash<QString, QString> _values;
};

// Shorthand for DeploymentSettings::instance().
inline const DeploymentSettings& deployment() { return DeploymentSettings::instance(); }
