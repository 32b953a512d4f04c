#pragma once

// IRC lines that carry a password or a key, in the real syntaxes of the
// servers and of the nick and channel services, for the tests of every
// place such a line is shown or written: the connection log, each debug
// category. Each row names the secret that must not show and a part of the
// line that must stay readable.

#include <QList>
#include <QString>

struct SecretBearingLine {
    const char* name;
    QString line;
    QString secret;
    QString kept;
};

inline const QList<SecretBearingLine>& secretBearingLines()
{
    static const QList<SecretBearingLine> rows {
        { "PASS", "PASS ana:Bouncer-Clave", "Bouncer-Clave", "PASS" },
        { "OPER", "OPER admin Oper-Clave", "Oper-Clave", "OPER admin" },
        { "OPER with tabs", "OPER\tadmin\tOper-Clave", "Oper-Clave", "OPER\tadmin" },
        { "SASL PLAIN", "AUTHENTICATE AGFuYQBTYXNsQ2xhdmU=", "AGFuYQBTYXNsQ2xhdmU=", "AUTHENTICATE" },
        { "NickServ identify", "PRIVMSG NickServ :IDENTIFY ana Nick-Clave", "Nick-Clave", "PRIVMSG NickServ :IDENTIFY ana" },
        { "identify to the deployment's nick service", "PRIVMSG nick :identify Nick-Clave", "Nick-Clave",
          "PRIVMSG nick :identify" },
        { "identify with tabs", "PRIVMSG NickServ :identify\tana\tNick-Clave", "Nick-Clave", "identify\tana" },
        { "identify, password with blanks", "PRIVMSG NickServ :IDENTIFY ana Nick-Clave larga", "Nick-Clave",
          "IDENTIFY ana" },
        { "NickServ register", "PRIVMSG NickServ :REGISTER Nick-Clave ana@example.org", "Nick-Clave", "ana@example.org" },
        { "NickServ ghost", "PRIVMSG NickServ :GHOST ana Nick-Clave", "Nick-Clave", "PRIVMSG NickServ :GHOST ana" },
        { "NickServ recover", "PRIVMSG nick :RECOVER ana Nick-Clave", "Nick-Clave", "RECOVER ana" },
        { "NickServ release", "PRIVMSG NickServ :release ana Nick-Clave", "Nick-Clave", "release ana" },
        { "NickServ set password", "PRIVMSG NickServ :SET PASSWORD Nick-Clave", "Nick-Clave", "SET PASSWORD" },
        { "NS alias", "NS IDENTIFY Nick-Clave", "Nick-Clave", "NS IDENTIFY" },
        { "ChanServ key", "PRIVMSG ChanServ :SET #sala KEY Canal-Clave", "Canal-Clave", "SET #sala KEY" },
        { "CS alias", "CS IDENTIFY #sala Canal-Clave", "Canal-Clave", "CS IDENTIFY #sala" },
        { "other service", "PRIVMSG OperServ :IDENTIFY Serv-Clave", "Serv-Clave", "PRIVMSG OperServ :IDENTIFY" },
        { "CTCP to a service", "PRIVMSG NickServ :\x01IDENTIFY Nick-Clave\x01", "Nick-Clave", "IDENTIFY" },
        { "JOIN keys", "JOIN #sala,#otra Canal-Clave,Otra-Clave", "-Clave", "JOIN #sala,#otra" },
        { "MODE +k", ":op!u@h MODE #sala +lk 10 Canal-Clave", "Canal-Clave", ":op!u@h MODE #sala +lk 10" },
        { "modes shown", ":irc.test 324 ana #sala +kn Canal-Clave", "Canal-Clave", "324 ana #sala +kn" },
        { "echo in a piece of several lines", ":irc.test PONG irc.test :1\r\n:ana!u@h PRIVMSG NickServ :IDENTIFY Nick-Clave",
          "Nick-Clave", "PRIVMSG NickServ :IDENTIFY" },
    };
    return rows;
}
