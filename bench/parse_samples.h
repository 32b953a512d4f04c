#pragma once

// The received lines the parse comparison runs on, in plain C++ so that the
// programs built against other toolkits (another Qt major version) parse the
// very same bytes. Each sample is a list of lines without CR LF, taken in
// turn.
//   0 "tagged_privmsg"  a 190-byte channel PRIVMSG with msgid and time tags
//   1 "tag_heavy"       many client tags whose values use every escape
//   2 "body_512"        a PRIVMSG whose line without tags is 510 bytes
//                       (512 with CR LF, the protocol's limit)
//   3 "names_burst"     20 RPL_NAMREPLY lines and the RPL_ENDOFNAMES

#include <string>
#include <string_view>
#include <vector>

namespace parse_samples {

constexpr int kCount = 4;

inline const char* name(int kind)
{
    static const char* const names[kCount] = { "tagged_privmsg", "tag_heavy", "body_512", "names_burst" };
    return kind >= 0 && kind < kCount ? names[kind] : "";
}

// `head` followed by filler words up to exactly `size` bytes.
inline std::string padded(std::string head, size_t size)
{
    static const std::string_view filler = " palabras de relleno de una charla corriente";
    while (head.size() < size)
        head += filler.substr(0, size - head.size());
    return head;
}

inline std::vector<std::string> lines(int kind)
{
    switch (kind) {
    case 0:
        return { padded("@msgid=Jk2Xq8PzR4tNw0aQ;time=2026-12-14T10:00:00.000Z "
                        ":usuario17!~usuario@cloak-9A3F.orbelnet.example PRIVMSG #charla :hola a todos, ",
                        190) };
    case 1:
        return { "@msgid=abc123;time=2026-12-14T10:00:01.000Z;account=alguien;+draft/reply=abc\\:122"
                 ";+draft/react=\\s\\:\\\\;+example.org/nota=una\\snota\\scon\\:escapes\\\\y\\rmas\\n"
                 ";+typing=active;batch=b1;label=L42;+draft/channel-context=#charla"
                 ";+example.org/json={\"a\":1\\,\"b\":[2\\,3]};+k1=v1;+k2=v2;+k3=v3;+k4=v\\\\4"
                 " :alguien!~a@host.example PRIVMSG #charla :\\o/ con etiquetas" };
    case 2:
        return { "@msgid=Jk2Xq8PzR4tNw0aQ;time=2026-12-14T10:00:00.000Z "
                 + padded(":usuario17!~usuario@cloak-9A3F.orbelnet.example PRIVMSG #charla :un texto largo", 510) };
    case 3: {
        std::vector<std::string> out;
        int n = 0;
        for (int i = 0; i < 20; ++i) {
            std::string line = ":irc.orbelnet.example 353 medidor = #charla :";
            for (; line.size() < 400; ++n) {
                line += n % 9 == 0 ? "@" : n % 5 == 0 ? "+"
                                                      : "";
                line += "usuario";
                line += std::to_string(n);
                line += ' ';
            }
            line.pop_back();
            out.push_back(line);
        }
        out.push_back(":irc.orbelnet.example 366 medidor #charla :End of /NAMES list.");
        return out;
    }
    default:
        return {};
    }
}

// The floor: a zero-copy split into tags, prefix, command, middle params and
// trailing, with nothing decoded. What any parser has to do at least.
struct Fields {
    std::string_view tags, prefix, command, trailing;
    std::string_view params[15];
    int paramCount = 0;
};

inline Fields split(std::string_view line)
{
    Fields f;
    const auto word = [&line]() {
        const size_t space = line.find(' ');
        const std::string_view w = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        return w;
    };
    if (!line.empty() && line.front() == '@')
        f.tags = word().substr(1);
    if (!line.empty() && line.front() == ':')
        f.prefix = word().substr(1);
    f.command = word();
    while (!line.empty() && f.paramCount < 15) {
        if (line.front() == ':') {
            f.trailing = line.substr(1);
            break;
        }
        f.params[f.paramCount++] = word();
    }
    return f;
}

} // namespace parse_samples
