#include "config/deployment_settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {

std::optional<DeploymentSettings>& processSettings()
{
    static std::optional<DeploymentSettings> settings;
    return settings;
}

quint64& processRevision()
{
    static quint64 revision = 0;
    return revision;
}

bool isNick(const QString& v)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s,!@#:*?][^\\s,!@*?]*$"));
    return re.match(v).hasMatch();
}

} // namespace

const std::vector<DeploymentSettings::Entry>& DeploymentSettings::entries()
{
    using K = Kind;
    static const std::vector<Entry> table {
        { "irc/alder_host", K::Host, "alder.orbelnet.net" },
        { "irc/birch_host", K::Host, "birch.orbelnet.net" },
        { "irc/cedar_host", K::Host, "cedar.orbelnet.net" },
        { "irc/larch_host", K::Host, "larch.orbelnet.net" },
        { "irc/network_host", K::Host, "irc.orbelnet.net" },
        { "irc/nick_service_nick", K::Nick, "nick" },
        { "irc/global_service_nick", K::Nick, "global" },
        { "irc/channel_service_nick", K::Nick, "chan" },
        { "network/domain", K::Host, "orbelnet.net" },
        { "network/robot_host", K::Host, "robot.orbelnet.net" },
        // Nicks the engine treats as robots whatever their host: the network's
        // own services and robots, the usual service names, "robot" and "bot".
        { "network/robot_nicks", K::NickList,
          "nick,chan,memo,host,oper,global,info,help,quillon,tessalysong,lobo,trivial,vigia,orbelnet,"
          "nickserv,chanserv,memoserv,botserv,hostserv,statserv,robot,bot" },
        // The robots every user's robot list starts with, in this order: the
        // network's own account (the only one given the robot host), the radio
        // DJ bot, the channel, nick, memo, operator, global-notice and
        // virtual-host services, the seen, statistics and video-link bots and
        // five further bots of the network.
        { "network/builtin_robots", K::NickList,
          "orbelnet,quillon,chan,nick,memo,oper,global,host,vigia,statserv,video,tessalysong,lobo,trivial,info,help" },
        // Emoji image sets: the public CDN (JoyPixels PNGs and the WhatsApp-style
        // PNGs of the account below) and the animated Noto GIF host; empty
        // switches that set off (emoji are then drawn from the local font).
        { "emoji/cdn_host", K::Url, "https://cdn.jsdelivr.net", true },
        { "emoji/noto_host", K::Url, "https://fonts.gstatic.com", true },
        // Code-hosting account whose "emoji" repository the CDN mirrors; a bare
        // name, checked like a host so that it cannot add path segments.
        { "emoji/fallback_owner", K::Host, "orbelnet" },
        { "hosts/web", K::Url, "https://www.orbelnet.net" },
        { "hosts/avatar", K::Url, "https://avatar.orbelnet.net" },
        { "hosts/channel_directory", K::Url, "https://canales.orbelnet.net" },
        { "hosts/nick_registration", K::Url, "https://registro.orbelnet.net" },
        { "hosts/channel_registration", K::Url, "https://canales.orbelnet.net" },
        { "hosts/conference", K::Url, "https://meet.orbelnet.net" },
        { "hosts/translation", K::Url, "https://api.mymemory.translated.net" },
        // The network's web API that publishes and serves nick styles.
        { "hosts/nick_style_api", K::Url, "https://www.orbelnet.net" },
        // The image and video host of attached files: its API host, the
        // account (a bare name: one segment of the upload path) and the name
        // of the account's unsigned upload preset.
        { "upload/api_host", K::Url, "https://api.cloudinary.com" },
        { "upload/account", K::Host, "orbelnet" },
        { "upload/preset", K::Text, "orbelnet_unsigned" },
        // Where the image and video host serves what was uploaded: message
        // addresses on it are shown as image or video boxes.
        { "upload/delivery_host", K::Url, "https://res.cloudinary.com" },
        // The network's file host; voice clips are kept under its "/audio/".
        { "hosts/files", K::Url, "https://archivos.orbelnet.net" },
        // The network's web chat: links to a message open there.
        { "hosts/web_chat", K::Url, "https://chat.orbelnet.net" },
        // The outside remote-desktop service: its support page ("/support")
        // is only ever opened in the browser, on the user's click.
        { "hosts/remote_support", K::Url, "https://remotedesktop.google.com" },
        // The network's ticket site: its root page is opened in the browser.
        { "hosts/ticket_site", K::Url, "https://soporte.orbelnet.net" },
        { "staff/nicks", K::NickList, "" },
        // The network's operator service: relayed operator commands go to it
        // as private messages.
        { "ircop/relay_nick", K::Nick, "ircop" },
        // The host of the operators' web panel (https only).
        { "ircop/panel_host", K::Host, "panel.orbelnet.net" },
        // The virtual-host robot (one of the built-in robots): the nick vhost
        // requests are sent to, and how the interface names it.
        { "services/vhost_bot_nick", K::Nick, "host" },
        // The host the services server gives its own clients (the nick,
        // channel and host services, the virtual-host robot). A line is
        // taken as a service's only from this host: anyone may take a
        // service's name, nobody else is given this host.
        { "services/host", K::Host, "services.orbelnet.net" },
        { "services/vhost_bot_name", K::Text, "Host" },
        { "credits/lead", K::Nick, "" },
        { "credits/contributors", K::NickSlots, "" },
        { "tls/extra_ca_bundle", K::FilePath, "" },
        // Content named in message text is only fetched from public
        // addresses; hosts listed here (an intranet server, a test server)
        // may have local ones.
        { "remote/allowed_local_hosts", K::HostList, "" },
        // Where the video site's links get their title, uploader and
        // thumbnail ("/oembed?url=...&format=json").
        { "hosts/video_oembed", K::Url, "https://www.youtube.com" },
        // The GIF search API of the GIF picker ("/v1/gifs/search") and the
        // deployment's key for it. No key is delivered: without one the
        // picker says search is unavailable and asks nothing.
        { "hosts/gif_search", K::Url, "https://api.giphy.com" },
        { "gif/api_key", K::Text, "", true },
        // The network radio's streaming host and the station names it had
        // before (stored preferences that name one of them are moved on).
        { "hosts/radio", K::Url, "https://radio.orbelnet.net" },
        { "radio/legacy_station_names", K::TextList, "Orbel_Radio,RadioOrbelnet,Tessaly_FM" },
        // What each call's shared encryption key starts with (the room name
        // follows); every client of the network derives the same key. A
        // secret of the deployment: never delivered, never logged. Without
        // it no call is made.
        { "conference/call_key_prefix", K::Text, "", true },
        // The network's robots the help assistant names in its welcome.
        { "network/help_bot_nicks", K::NickList, "quillon,tessalysong,vigia,lobo,trivial,video" },
        // The werewolf game's rules page, named in the game's sheet and
        // introduction and opened over https.
        { "werewolf/rules_page", K::WebPage, "www.orbelnet.net/werewolf" },
        // The two brand themes' logos behind the messages. Empty (the
        // delivered value): the logo the network's own web host keeps under
        // "/img/brand/", so a deployment that moves "hosts/web" moves them too.
        { "brand/lumenfall_logo", K::Url, "", true },
        { "brand/corvane_logo", K::Url, "", true },
        // Where the program's releases are published: the code-hosting
        // service's API host (asked for the latest release), its web host
        // (the only host whose release pages are opened) and the
        // repository's owner and name.
        { "hosts/code_hosting_api", K::Url, "https://api.github.com" },
        { "hosts/code_hosting", K::Url, "https://github.com" },
        { "updates/owner", K::Host, "orbelnet" },
        { "updates/repository", K::Host, "wyrmlight" },
    };
    return table;
}

bool DeploymentSettings::isValid(Kind kind, const QString& v)
{
    if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) || v.contains(QChar(0)))
        return false;
    static const QRegularExpression hostRe(QStringLiteral("^[A-Za-z0-9._\\-]+$|^\\[[0-9A-Fa-f:.]+\\]$"));
    switch (kind) {
    case Kind::Host: return hostRe.match(v).hasMatch();
    case Kind::HostList: {
        for (const QString& p : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!hostRe.match(p.trimmed()).hasMatch())
                return false;
        return true;
    }
    case Kind::Url: {
        const QUrl url(v, QUrl::StrictMode);
        return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            && !url.host().isEmpty() && !v.endsWith(QLatin1Char('/')) && url.query().isEmpty()
            && url.fragment().isEmpty();
    }
    case Kind::Text: return true;
    case Kind::Nick: return isNick(v);
    case Kind::NickList: {
        const QStringList parts = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& p : parts)
            if (!isNick(p.trimmed()))
                return false;
        return true;
    }
    case Kind::NickSlots: {
        for (const QString& p : v.split(QLatin1Char(',')))
            if (!p.trimmed().isEmpty() && !isNick(p.trimmed()))
                return false;
        return true;
    }
    case Kind::TextList: return true;
    case Kind::WebPage: {
        // No scheme of its own, no blanks, no user name, query or fragment:
        // "https://" before it must give a plain page address on a host.
        static const QRegularExpression blank(QStringLiteral("\\s"));
        if (v.isEmpty() || v.contains(QLatin1String("://")) || v.contains(blank))
            return false;
        const QUrl url(QStringLiteral("https://") + v, QUrl::StrictMode);
        return url.isValid() && hostRe.match(url.host()).hasMatch() && url.userInfo().isEmpty()
            && !v.contains(QLatin1Char('?')) && !v.contains(QLatin1Char('#'))
            && !v.startsWith(QLatin1Char('/'));
    }
    case Kind::FilePath: {
        if (v.isEmpty())
            return true;
        const QFileInfo fi(v);
        return fi.isFile() && fi.isReadable();
    }
    }
    return false;
}

DeploymentSettings::DeploymentSettings()
{
    for (const Entry& e : entries())
        _values.insert(QString::fromLatin1(e.key), QString::fromUtf8(e.defaultValue));
}

DeploymentSettings DeploymentSettings::load(const QString& path)
{
    DeploymentSettings s;
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return s;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return s;
    for (const Entry& e : entries()) {
        const QString key = QString::fromLatin1(e.key);
        if (!file.contains(key))
            continue;
        const QVariant raw = file.value(key);
        // QSettings splits unquoted comma lists into a QStringList.
        const QString v = raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char(','))
                                                                 : raw.toString();
        s.set(key, v.trimmed());
    }
    return s;
}

QString DeploymentSettings::defaultPath()
{
    const QString env = qEnvironmentVariable("WYRMLIGHT_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/wyrmlight/deployment.ini");
}

const DeploymentSettings& DeploymentSettings::instance()
{
    auto& s = processSettings();
    if (!s)
        s = load(defaultPath());
    return *s;
}

void DeploymentSettings::setInstance(const DeploymentSettings& settings)
{
    processSettings() = settings;
    ++processRevision();
}

quint64 DeploymentSettings::instanceRevision()
{
    return processRevision();
}

QString DeploymentSettings::value(const QString& key) const
{
    return _values.value(key);
}

QStringList DeploymentSettings::list(const QString& key) const
{
    QStringList out;
    for (const QString& p : value(key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString DeploymentSettings::lumenfallLogoUrl() const
{
    const QString v = value(QStringLiteral("brand/lumenfall_logo"));
    return v.isEmpty() ? webHost() + QStringLiteral("/img/brand/lumenfall_logo.png") : v;
}

QString DeploymentSettings::corvaneLogoUrl() const
{
    const QString v = value(QStringLiteral("brand/corvane_logo"));
    return v.isEmpty() ? webHost() + QStringLiteral("/img/brand/corvane_logo.jpg") : v;
}

QStringList DeploymentSettings::creditsContributors() const
{
    const QString v = value(QStringLiteral("credits/contributors"));
    if (v.trimmed().isEmpty())
        return {};
    QStringList out;
    for (const QString& p : v.split(QLatin1Char(',')))
        out << p.trimmed();
    return out;
}

bool DeploymentSettings::set(const QString& key, const QString& v)
{
    for (const Entry& e : entries()) {
        if (key != QLatin1String(e.key))
            continue;
        if (!(v.isEmpty() && e.emptyMeansOff) && !isValid(e.kind, v))
            return false;
        _values[key] = e.kind == Kind::NickList ? v.toLower() : v;
        return true;
    }
    return false;
}
