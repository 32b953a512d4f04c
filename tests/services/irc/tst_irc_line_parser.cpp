/*
 * Checks how raw IRC text becomes lines and how a line becomes tags, prefix, command and words.
 * Most tests are table driven: a _data function fills rows, and its partner fetches one row,
 * parses or splits it, and compares what the accessors return with the expected text. The parser
 * tests build fresh IrcLine objects from UTF-8 bytes or a QString, while the splitter tests feed
 * chunks to a local IrcLineSplitter and drain it after appending. Small helpers turn views and
 * optionals into owned text so that absent and empty stay distinguishable. No state is shared
 * between tests, so they can run alone or in any order.
 */
#include "services/irc/irc_line_parser.h"
#include "services/irc/irc_line_splitter.h"
#include "test_main.h"

#include <QTest>

using Status = IrcLine::Status;
// Lets Status travel through a QVariant, which addColumn and QFETCH need in oddLines. The macro
// has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(IrcLine::Status)

namespace {

// Tags as "key=value" (or "key" without value), in the line's order.
QStringList tagList(const IrcLine& l)
{
    // A tag without a value gives "b" and one with an empty value gives "b=", so comparing lists
    // also checks that the two cases are kept apart.
    QStringList out;
    for (qsizetype i = 0; i < l.tagCount(); ++i) {
        const IrcTag t = l.tagAt(i);
        out.append(t.value ? t.key.toString() + u'=' + t.value->toString() : t.key.toString());
    }
    return out;
}

// An optional view as text, "<none>" for none.
QString opt(const std::optional<QStringView>& v)
{
    return v ? v->toString() : QStringLiteral("<none>");
}

// Takes complete lines until nextLine() returns false. Each view is copied into a QByteArray, so
// the collected lines do not depend on the splitter's buffer when a later append() or reset()
// changes it.
QList<QByteArray> drain(IrcLineSplitter& s)
{
    QList<QByteArray> lines;
    QByteArrayView line;
    while (s.nextLine(line))
        lines.append(line.toByteArray());
    return lines;
}

} // namespace

// Qt Test runs the private slots as test functions and pairs each with the slot of the same name
// plus "_data", if there is one. A renamed test needs its data slot renamed too, or its QFETCH
// calls find no rows.
class TestIrcLineParser : public QObject {
    Q_OBJECT

private slots:
    void tags_data();
    void tags();
    void duplicateKeysAmongManyTags();
    void unescapeTagValue_data();
    void unescapeTagValue();
    void callerStringUntouchedByUnescaping();
    void prefix_data();
    void prefix();
    void params_data();
    void params();
    void restFrom_data();
    void restFrom();
    void oddLines_data();
    void oddLines();
    void pingPong_data();
    void pingPong();
    void malformedUtf8_data();
    void malformedUtf8();
    void copiesOutliveTheOriginal();

    void splitter_data();
    void splitter();
    void splitterDropsOverlongLines_data();
    void splitterDropsOverlongLines();
    void splitterStaysBoundedOnEndlessLine();
    void splitterReset();
};

// The tags column lists the result in order, written as tagList() writes it. Each line column must
// have text starting with ":" after its tag block, because tags() checks that for every row.
void TestIrcLineParser::tags_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("no tag block") << ":n!u@h PRIVMSG #c :hi" << QStringList();
    QTest::newRow("typical") << "@time=2026-01-01T00:00:00.000Z;msgid=abc123 :n!u@h PRIVMSG #c :hi"
                             << QStringList { "time=2026-01-01T00:00:00.000Z", "msgid=abc123" };
    QTest::newRow("no value, empty value, value")
        << "@a;b=;c=x :n!u@h PRIVMSG #c :hi" << QStringList { "a", "b=", "c=x" };
    // Traced: "\:" gives ";", "\s" a blank, "\\" one backslash, and "\r" gives nothing at all, so
    // the "e" follows the "d" directly.
    QTest::newRow("all escapes") << R"(@k=a\:b\sc\\d\re :n P)" << QStringList { R"(k=a;b c\de)" };
    QTest::newRow("trailing backslash dropped") << R"(@k=x\ :n P)" << QStringList { "k=x" };
    // The ";" ends the item even right after a backslash. The value is thus "\q\n\x" plus a
    // trailing backslash: q stays, "\n" vanishes, x stays and the last backslash is dropped, which
    // leaves "qx" and a separate tag "a".
    QTest::newRow("unknown escapes give the character") << R"(@k=\q\n\x\;a :n P)" << QStringList { "k=qx", "a" };
    // The newer value takes over the older item's slot, so "a" stays in front of "b" rather than
    // moving to the end.
    QTest::newRow("later item replaces earlier") << "@a=1;b=2;a=3 :n P" << QStringList { "a=3", "b=2" };
    QTest::newRow("valueless later item replaces value") << "@a=1;a :n P" << QStringList { "a" };
    // Guards against key matching that looks at length and last character alone: "xa" and "ya"
    // agree in both and must still replace just their own entry.
    QTest::newRow("keys alike in length and last letter stay apart")
        << "@xa=1;ya=2;xa=3;ya :n P" << QStringList { "xa=3", "ya" };
    QTest::newRow("empty items skipped") << "@;;a=1;; :n P" << QStringList { "a=1" };
    QTest::newRow("value keeps further =") << "@a=b=c :n P" << QStringList { "a=b=c" };
    QTest::newRow("empty block") << "@ :n P" << QStringList();
    // The doubled backslash is C++ escaping here, as this is no raw string. The blank after "a=1"
    // closes the block, so marks in the chat text must not add or alter tags.
    QTest::newRow("separators after the block are text") << "@a=1 :n P #c :x;y=\\s;z" << QStringList { "a=1" };
    QTest::newRow("client tags") << R"(@+draft/reply-msgid=ab\:c;+typing=active :n TAGMSG #c)"
                                 << QStringList { "+draft/reply-msgid=ab;c", "+typing=active" };
    // Mixes values that need unescaping with ones that do not, so text rewritten for one tag must
    // not shift its neighbours. The four backslashes are two escaped pairs and give two.
    QTest::newRow("escaped values among plain ones, across scan blocks")
        << R"(@msgid=abc123;+a=x\sy\:z;time=2026-01-01T00:00:00.000Z;+b=\\\\;c=d;e=f\s :n P)"
        << QStringList { "msgid=abc123", "+a=x y;z", "time=2026-01-01T00:00:00.000Z", R"(+b=\\)", "c=d", "e=f " };
    // Unescaping applies to values alone: the key keeps its "\s" as two characters while the value
    // "v\s" becomes "v" and a blank. Lookups must use the key in its raw form.
    QTest::newRow("backslash in a key stays") << R"(@k\s=v\s;x=1 :n P)" << QStringList { R"(k\s=v )", "x=1" };
    QTest::newRow("non-ASCII value") << QString::fromUtf8(R"(@k=ñ\s✓ :n P)") << QStringList { QString::fromUtf8("k=ñ ✓") };
    // The block is read in runs of 16 and 64 characters: every mark (";",
    // "=", "\", the closing blank) slides across those edges.
    for (int shift = 0; shift <= 24; ++shift) {
        // With shift 0 the first "=" is at offset 41 of the line and the closing blank at 63. With
        // shift 24 they are at 65 and 87. Every mark in between also moves from below offset 64 to
        // above it, so each is seen on both sides of that edge.
        const QString key(40 + shift, u'p');
        const QString fill(10, u'z');
        QTest::addRow("marks across scan edges, shifted %d", shift)
            << "@" + key + R"(=x\:y;q=)" + fill + R"(\s;r :n P)"
            << QStringList { key + "=x;y", "q=" + fill + " ", "r" };
    }
}

// Reads each row back through the indexed list and through lookup by key, which must agree.
void TestIrcLineParser::tags()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tags);

    // The same line goes through both overloads, UTF-8 bytes and QString, and must give equal
    // results.
    for (const IrcLine& l : { parseIrcLine(line.toUtf8()), parseIrcLine(line) }) {
        QCOMPARE(tagList(l), tags);
        // An empty block "@ " still counts as a tag block although it holds no tags, so
        // hasTagBlock() is not the same question as tagCount() > 0.
        QCOMPARE(l.hasTagBlock(), line.startsWith(u'@'));
        // line() starts after the tag block and its blank, at the colon of the prefix.
        QVERIFY(l.line().startsWith(u':'));
        QVERIFY(l.isValid());
        for (const QString& t : tags) {
            // Splits at the first "=", so "a=b=c" is looked up as key "a" with value "b=c".
            const qsizetype eq = t.indexOf(u'=');
            const QString key = eq < 0 ? t : t.left(eq);
            QVERIFY(l.hasTag(key));
            // For a tag without a value, tag() is empty although hasTag() is true. Callers who
            // need to know whether the tag is there must ask hasTag().
            QCOMPARE(opt(l.tag(key)), eq < 0 ? QStringLiteral("<none>") : t.mid(eq + 1));
            // tagString() tells the cases apart by null: "b=" gives an empty string that is not
            // null, while a valueless "b" gives a null one.
            QCOMPARE(l.tagString(key).isNull(), eq < 0);
        }
        // An absent key gives the same empty results from tag() and tagString() as a valueless
        // one; hasTag() is what separates them.
        QVERIFY(!l.hasTag(u"absent"));
        QVERIFY(!l.tag(u"absent"));
        QVERIFY(l.tagString(u"absent").isNull());
    }
}

void TestIrcLineParser::duplicateKeysAmongManyTags()
{
    // Enough distinct keys to leave the small-count path; duplicates of an
    // early and a late key must still replace in place.
    QString block = QStringLiteral("@");
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        block += QStringLiteral("k%1=%1;").arg(i);
        expected.append(QStringLiteral("k%1=%1").arg(i));
    }
    // The loop leaves a ";" at the end, so these items join on directly. k3 takes a new value in
    // slot 3, k39 loses its value in slot 39, and k40 is new and goes to the end: 41 tags in all.
    block += QStringLiteral("k3=new;k39;k40=x");
    expected[3] = QStringLiteral("k3=new");
    expected[39] = QStringLiteral("k39");
    expected.append(QStringLiteral("k40=x"));

    // The parsed string is a temporary that is gone after this statement, so the checks below also
    // need the IrcLine to keep its text alive by itself.
    const IrcLine l = parseIrcLine(QString(block + QStringLiteral(" :n PRIVMSG #c :x")));
    QCOMPARE(tagList(l), expected);
    QCOMPARE(opt(l.tag(u"k3")), QStringLiteral("new"));
    QVERIFY(l.hasTag(u"k39"));
    QVERIFY(!l.tag(u"k39"));
}

// Covers the free function on bare values, without a tag block around them. The raw strings hold a
// backslash and a letter, not real control characters.
void TestIrcLineParser::unescapeTagValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("mixed") << R"(a\:b\sc\\d\re)"
                           << R"(a;b c\de)";
    QTest::newRow("trailing backslash") << R"(x\)"
                                        << "x";
    // A single backslash is a trailing one too, so nothing remains.
    QTest::newRow("lone backslash") << R"(\)"
                                    << "";
    // The first backslash escapes the second, so one survives; the rule that drops a trailing
    // backslash must not apply after a complete pair.
    QTest::newRow("double backslash at end") << R"(x\\)"
                                             << R"(x\)";
    QTest::newRow("line breaks vanish") << R"(a\r\nb)"
                                        << "ab";
    QTest::newRow("unknown escape") << R"(\a\b)"
                                    << "ab";
}

void TestIrcLineParser::unescapeTagValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The leading "::" is needed: inside the class the plain name finds this test slot, which
    // hides the free function.
    QCOMPARE(::unescapeTagValue(value), expected);
}

// Guards against unescaping in place within a buffer that the caller's QString shares with the
// parser.
void TestIrcLineParser::callerStringUntouchedByUnescaping()
{
    const QString line = QStringLiteral(R"(@k=a\sb :n PRIVMSG #c :hi)");
    // The copy shares its buffer with line, so a write into that buffer would change both and they
    // would still be equal. The comparison with a separate literal at the end is the one that
    // reveals it.
    const QString copy = line;
    const IrcLine l = parseIrcLine(line);
    QCOMPARE(opt(l.tag(u"k")), QStringLiteral("a b"));
    QCOMPARE(line, copy);
    QCOMPARE(line, QStringLiteral(R"(@k=a\sb :n PRIVMSG #c :hi)"));
}

void TestIrcLineParser::prefix_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");

    QTest::newRow("full") << ":nick!user@host.example PRIVMSG #c :hi"
                          << "nick!user@host.example"
                          << "nick"
                          << "user"
                          << "host.example";
    // The host stops at the second "@", yet prefix() still returns the whole text, "@x" included.
    QTest::newRow("second @ ends host") << ":n!u@h@x PRIVMSG #c :hi"
                                        << "n!u@h@x"
                                        << "n"
                                        << "u"
                                        << "h";
    QTest::newRow("server name") << ":irc.orbelnet.example NOTICE * :hi"
                                 << "irc.orbelnet.example"
                                 << "irc.orbelnet.example"
                                 << "<none>"
                                 << "<none>";
    // Without a "!" the nick is not cut at "@", so "n@h" appears in full as the nick and the host
    // is still found.
    QTest::newRow("nick@host keeps whole nick") << ":n@h PRIVMSG #c :hi"
                                                << "n@h"
                                                << "n@h"
                                                << "<none>"
                                                << "h";
    QTest::newRow("empty user") << ":n!@h PRIVMSG #c :hi"
                                << "n!@h"
                                << "n"
                                << ""
                                << "h";
    QTest::newRow("bang without host") << ":n!u PRIVMSG #c :hi"
                                       << "n!u"
                                       << "n"
                                       << "u"
                                       << "<none>";
    QTest::newRow("empty host") << ":n!u@ PRIVMSG #c :hi"
                                << "n!u@"
                                << "n"
                                << "u"
                                << "";
    // Colons within the prefix belong to the host; the prefix ends at the first blank.
    QTest::newRow("IPv6 host") << ":n!~u@2001:db8::1 PRIVMSG #c :hi"
                               << "n!~u@2001:db8::1"
                               << "n"
                               << "~u"
                               << "2001:db8::1";
    // A colon followed by a blank is a valid line with an empty prefix, so the status stays Ok and
    // the nick is empty.
    QTest::newRow("empty prefix") << ": PRIVMSG #c :hi"
                                  << ""
                                  << ""
                                  << "<none>"
                                  << "<none>";
    QTest::newRow("after tags") << "@a=1 :n!u@h PRIVMSG #c :hi"
                                << "n!u@h"
                                << "n"
                                << "u"
                                << "h";
    QTest::newRow("non-ASCII") << QString::fromUtf8(":ñandú!ü@höst PRIVMSG #c :hi") << QString::fromUtf8("ñandú!ü@höst")
                               << QString::fromUtf8("ñandú") << QString::fromUtf8("ü") << QString::fromUtf8("höst");
}

void TestIrcLineParser::prefix()
{
    QFETCH(QString, line);
    QFETCH(QString, prefix);
    QFETCH(QString, nick);
    QFETCH(QString, user);
    QFETCH(QString, host);

    const IrcLine l = parseIrcLine(line.toUtf8());
    QCOMPARE(l.status(), Status::Ok);
    QCOMPARE(l.prefix().toString(), prefix);
    QCOMPARE(l.nick().toString(), nick);
    QCOMPARE(opt(l.user()), user);
    QCOMPARE(opt(l.host()), host);
}

// The params column holds the words split at single blanks, with the colon left on the first
// trailing word. The trailing column is the untrimmed text behind that colon, and afterTarget is
// the trimmed text from textAfterTarget().
void TestIrcLineParser::params_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("trailing");
    QTest::addColumn<QString>("afterTarget");

    QTest::newRow("numeric without params") << ":srv 001"
                                            << "001" << QStringList() << "<none>"
                                            << "<none>";
    QTest::newRow("trailing split into words")
        << ":n!u@h PRIVMSG #c :hello there"
        << "PRIVMSG" << QStringList { "#c", ":hello", "there" } << "hello there"
        << "hello there";
    QTest::newRow("middle params only") << ":n MODE #c +o bob"
                                        << "MODE" << QStringList { "#c", "+o", "bob" } << "<none>"
                                        << "<none>";
    // Each blank is a separator by itself: the two blanks after "#c" enclose an empty word at
    // index 1, which pushes ":a" to index 2. Code that reads parameters by index sees that shift.
    QTest::newRow("consecutive blanks give empty words")
        << ":n PRIVMSG #c  :a  b"
        << "PRIVMSG" << QStringList { "#c", "", ":a", "", "b" } << "a  b"
        << "a  b";
    {
        // More words than the parser keeps without a heap block.
        QStringList words;
        for (int i = 0; i < 150; ++i)
            words << QStringLiteral("w%1").arg(i);
        const QString text = words.join(u' ');
        QStringList params { "#c" };
        // The parser leaves the colon on the first trailing word, so the list is "#c", ":w0", "w1"
        // up to "w149", 151 entries in all.
        params << ":" + words.first() << words.mid(1);
        QTest::newRow("a line of 150 words") << ":n PRIVMSG #c :" + text << "PRIVMSG" << params << text << text;
    }
    QTest::newRow("lone colon trailing") << ":n PRIVMSG #c :"
                                         << "PRIVMSG" << QStringList { "#c", ":" } << ""
                                         << "";
    QTest::newRow("trailing keeps inner colons") << ":n PRIVMSG #c ::-) x"
                                                 << "PRIVMSG" << QStringList { "#c", "::-)", "x" } << ":-) x"
                                                 << ":-) x";
    QTest::newRow("blank after the trailing text gives empty word")
        << ":n PRIVMSG #c :a b "
        << "PRIVMSG" << QStringList { "#c", ":a", "b", "" } << "a b "
        << "a b";
    // One blank after the command is enough to make one empty word, whereas ":srv 001" without it
    // has a count of 0.
    QTest::newRow("trailing blank gives empty word") << ":srv 001 "
                                                     << "001" << QStringList { "" } << "<none>"
                                                     << "<none>";
    QTest::newRow("text after target is trimmed")
        << ":n PRIVMSG #c :  hi  "
        << "PRIVMSG" << QStringList { "#c", ":", "", "hi", "", "" } << "  hi  "
        << "hi";
    // The two readers differ here: trailing() needs the colon at the start of a word, while
    // textAfterTarget() also accepts one inside a word and returns what follows it.
    QTest::newRow("text after target without blank before colon")
        << ":n PRIVMSG #c x:y"
        << "PRIVMSG" << QStringList { "#c", "x:y" } << "<none>"
        << "y";
    // The prefix repeats the command and target and contains "::", so a plain search from the
    // start of the line would stop too early.
    QTest::newRow("command word and target inside the prefix")
        << ":PRIVMSG!#c@2001:db8::1 PRIVMSG #c :hi"
        << "PRIVMSG" << QStringList { "#c", ":hi" } << "hi"
        << "hi";
    QTest::newRow("command is case-sensitive") << ":n privmsg #c :x"
                                               << "privmsg" << QStringList { "#c", ":x" } << "x"
                                               << "x";
    // In a numeric reply the text sits behind several words, so textAfterTarget() has to skip
    // "me", "=" and "#c" to reach it.
    QTest::newRow("tagged") << "@msgid=1 :srv 353 me = #c :a b"
                            << "353" << QStringList { "me", "=", "#c", ":a", "b" } << "a b"
                            << "a b";
}

// Checks one parsed line with all readers in turn, then repeats the checks on fresh parses, so
// that no reader relies on another having run before it.
void TestIrcLineParser::params()
{
    QFETCH(QString, line);
    QFETCH(QString, command);
    QFETCH(QStringList, params);
    QFETCH(QString, trailing);
    QFETCH(QString, afterTarget);

    const IrcLine l = parseIrcLine(line.toUtf8());
    QCOMPARE(l.status(), Status::Ok);
    QCOMPARE(l.command().toString(), command);
    QVERIFY(l.isCommand(QLatin1StringView(command.toLatin1())));
    QCOMPARE(l.paramCount(), params.size());
    QCOMPARE(l.params(), params);
    for (qsizetype i = 0; i < params.size(); ++i)
        QCOMPARE(l.param(i).toString(), params.at(i));
    // An index past the end or below zero is allowed and gives an empty view. An empty word looks
    // the same, so hasParam() is needed to tell them apart.
    QVERIFY(l.param(params.size()).isEmpty());
    QVERIFY(l.param(-1).isEmpty());
    QCOMPARE(opt(l.trailing()), trailing);
    QCOMPARE(opt(l.textAfterTarget()), afterTarget);

    // The words after the trailing ":" are split when first read: each
    // reader first on a fresh parse sees the same words.
    for (qsizetype i = 0; i <= params.size(); ++i)
        QCOMPARE(parseIrcLine(line).param(i).toString(), i < params.size() ? params.at(i) : QString());
    QCOMPARE(parseIrcLine(line).paramCount(), params.size());
    // Asking whether a word exists, first on a fresh parse, agrees with the count.
    for (qsizetype i = -1; i <= params.size(); ++i)
        QCOMPARE(parseIrcLine(line).hasParam(i), i >= 0 && i < params.size());
    QCOMPARE(opt(parseIrcLine(line).textAfterTarget()), afterTarget);
    // trailing() is read before the copy is made and params() after it. Both objects must then
    // come to the full word list independently.
    const IrcLine fresh = parseIrcLine(line);
    QCOMPARE(opt(fresh.trailing()), trailing);
    const IrcLine copy = fresh; // taken half split
    QCOMPARE(fresh.params(), params);
    QCOMPARE(copy.paramCount(), params.size());
    QCOMPARE(copy.params(), params);
}

// Words count from 0 after the command. The result is the text from word n to the end, without its
// first colon and trimmed.
void TestIrcLineParser::restFrom_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // The words are me, nick, user, host, "*", ":Real" and "Name", so n = 5 starts at ":Real" and
    // drops its colon. With 6 just "Name" is left, and 7 is past the end and gives an empty
    // string.
    QTest::newRow("whois real name") << ":srv 311 me nick user host * :Real Name" << 5 << "Real Name";
    QTest::newRow("from inside the trailing") << ":srv 311 me nick user host * :Real Name" << 6 << "Name";
    QTest::newRow("no such word") << ":srv 311 me nick user host * :Real Name" << 7 << "";
    // Word 7 is ":0", the hop count, so starting at 8 skips it together with the colon.
    QTest::newRow("who real name after hop count") << ":srv 352 me #c u h s nick H :0 Real Name" << 8 << "Real Name";
    // The colon removed need not be at the start of the result: here it stands before the 0, in
    // the middle of the text.
    QTest::newRow("first colon inside the text") << ":srv 364 me mask server :0 info" << 1 << "mask server 0 info";
    QTest::newRow("only the first colon goes") << ":n KICK #c bob :why: this" << 2 << "why: this";
    QTest::newRow("trimmed") << ":srv 404 me #c :  Cannot send  " << 2 << "Cannot send";
    QTest::newRow("lone colon") << ":srv 301 me nick :" << 2 << "";
}

void TestIrcLineParser::restFrom()
{
    QFETCH(QString, line);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(parseIrcLine(line.toUtf8()).restFrom(n), expected);
}

// The line and prefix columns show what stays readable when parsing stops early.
void TestIrcLineParser::oddLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("empty") << QByteArray() << Status::Empty << ""
                           << "";
    // With no blank to end the block, nothing is taken as the line, so line() is empty while raw()
    // still holds the input.
    QTest::newRow("tags without blank") << QByteArray("@a=1") << Status::UnterminatedTags << ""
                                        << "";
    // The block is closed here, so what is missing is the prefix: input that ends after its tags
    // is not reported as Empty.
    QTest::newRow("only tags") << QByteArray("@a=1 ") << Status::MissingPrefix << ""
                               << "";
    QTest::newRow("no prefix") << QByteArray("NOTICE AUTH :*** Looking up your hostname") << Status::MissingPrefix
                               << "NOTICE AUTH :*** Looking up your hostname"
                               << "";
    // Leading blanks are not skipped, so the colon is not the first character and no prefix is
    // recognised.
    QTest::newRow("leading blank") << QByteArray(" :srv 001 me") << Status::MissingPrefix << " :srv 001 me"
                                   << "";
    QTest::newRow("only prefix") << QByteArray(":srv") << Status::MissingCommand << ":srv"
                                 << "srv";
    QTest::newRow("only colon") << QByteArray(":") << Status::MissingCommand << ":"
                                << "";
    QTest::newRow("prefix and blank") << QByteArray(":srv ") << Status::MissingCommand << ":srv "
                                      << "srv";
    // The second blank stands where the command should start, which makes the command empty; the
    // parser does not look further for one.
    QTest::newRow("two blanks before command") << QByteArray(":srv  PRIVMSG #c :x") << Status::MissingCommand
                                               << ":srv  PRIVMSG #c :x"
                                               << "srv";
    QTest::newRow("tags then only prefix") << QByteArray("@a :srv") << Status::MissingCommand << ":srv"
                                           << "srv";
    QTest::newRow("ok") << QByteArray("@a=1 :srv 001") << Status::Ok << ":srv 001"
                        << "srv";
}

void TestIrcLineParser::oddLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(QString, line);
    QFETCH(QString, prefix);

    const IrcLine l = parseIrcLine(bytes);
    QCOMPARE(l.status(), status);
    QCOMPARE(l.isValid(), status == Status::Ok);
    QCOMPARE(l.line().toString(), line);
    QCOMPARE(l.prefix().toString(), prefix);
    // raw() returns the entire input, tag block included, whatever the status.
    QCOMPARE(l.raw(), QString::fromUtf8(bytes));
    // Callers may use these readers without checking isValid() first: on a rejected line they all
    // report nothing, even when the text contains words and a colon, as in the NOTICE row.
    if (!l.isValid()) {
        QVERIFY(l.command().isEmpty());
        QCOMPARE(l.paramCount(), 0);
        QVERIFY(!l.hasParam(0));
        QVERIFY(!l.trailing());
        QVERIFY(!l.textAfterTarget());
        QVERIFY(l.restFrom(0).isEmpty());
    }
}

// Many of these lines have no prefix and so are not valid to the parser, yet pingReply(), isPong()
// and pongToken() must still work on them.
void TestIrcLineParser::pingPong_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("pong");
    QTest::addColumn<QString>("token");

    // The reply keeps its blank even with no token behind it.
    QTest::newRow("bare PING") << "PING"
                               << "PONG " << false << "<none>";
    // The colon is part of what is sent back, so the token returns in the form in which it came.
    QTest::newRow("PING with token") << "PING :abc"
                                     << "PONG :abc" << false << "<none>";
    QTest::newRow("PING server") << "PING :srv1"
                                 << "PONG :srv1" << false << "<none>";
    QTest::newRow("PING token trimmed") << "PING  srv1  "
                                        << "PONG srv1" << false << "<none>";
    // A PING is answered just when it starts the raw line. A prefix or a tag block in front of it
    // means no reply, while a PONG is recognised behind either.
    QTest::newRow("PING with prefix not answered") << ":srv PING :x"
                                                   << "<none>" << false << "<none>";
    QTest::newRow("PING with tags not answered") << "@t=1 PING :x"
                                                 << "<none>" << false << "<none>";
    QTest::newRow("PONG from server") << ":srv PONG srv :123"
                                      << "<none>" << true << "123";
    QTest::newRow("PONG colon only") << ":srv PONG :123"
                                     << "<none>" << true << "123";
    QTest::newRow("PONG without prefix") << "PONG :123"
                                         << "<none>" << true << "123";
    // Without a colon the last word is the token. With one, the text behind the colon is taken and
    // trimmed, so both "srv 123" and "srv : 123 " give "123".
    QTest::newRow("PONG last word") << "PONG srv 123"
                                    << "<none>" << true << "123";
    QTest::newRow("PONG token trimmed") << ":srv PONG srv : 123 "
                                        << "<none>" << true << "123";
    QTest::newRow("PONG alone") << "PONG"
                                << "<none>" << true << "<none>";
    QTest::newRow("PONG after tags") << "@time=x :srv PONG srv :123"
                                     << "<none>" << true << "123";
    // The word has to stand in the command's place, so chat text that mentions PONG cannot pass
    // for an answer.
    QTest::newRow("PONG inside chat text") << ":n!u@h PRIVMSG #c :a PONG b"
                                           << "<none>" << false << "<none>";
    QTest::newRow("PONG as chat text") << ":n!u@h PRIVMSG #c :PONG :123"
                                       << "<none>" << false << "<none>";
    QTest::newRow("pong is case-sensitive") << ":srv pong :123"
                                            << "<none>" << false << "<none>";
}

void TestIrcLineParser::pingPong()
{
    QFETCH(QString, line);
    QFETCH(QString, reply);
    QFETCH(bool, pong);
    QFETCH(QString, token);

    const IrcLine l = parseIrcLine(line.toUtf8());
    const auto r = l.pingReply();
    QCOMPARE(r ? *r : QStringLiteral("<none>"), reply);
    QCOMPARE(l.isPong(), pong);
    QCOMPARE(opt(l.pongToken()), token);
}

void TestIrcLineParser::malformedUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");

    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("latin-1 byte") << QByteArray(":n!u@h PRIVMSG #c :caf\xE9 ok") << QStringLiteral("caf") + bad + QStringLiteral(" ok") << "<none>";
    QTest::newRow("truncated sequence at the end") << QByteArray(":n!u@h PRIVMSG #c :ab\xE2\x82") << QStringLiteral("ab") + bad + bad << "<none>";
    QTest::newRow("stray continuation bytes") << QByteArray(":n!u@h PRIVMSG #c :a\x80\xBFz") << QStringLiteral("a") + bad + bad + u'z' << "<none>";
    QTest::newRow("invalid lead byte") << QByteArray(":n!u@h PRIVMSG #c :\xFFx") << bad + u'x' << "<none>";
    // The bad byte sits just before an escape: the value becomes a replacement character, a blank
    // and "1", so decoding and unescaping must not disturb each other.
    QTest::newRow("in a tag value") << QByteArray("@k=\xFF\\s1 :n!u@h PRIVMSG #c :x") << "x" << bad + QStringLiteral(" 1");
    QTest::newRow("valid multi-byte") << QByteArray(":n!u@h PRIVMSG #c :\xC3\xB1 \xE2\x9C\x93 \xF0\x9F\x98\x80")
                                      << QString::fromUtf8("ñ ✓ 😀") << "<none>";
    // The length 22 is given because the constructor would otherwise stop at the NUL, after 20
    // bytes, and the test would lose the part it is about.
    QTest::newRow("NUL kept") << QByteArray(":n!u@h PRIVMSG #c :a\0b", 22) << QStringLiteral("a") + QChar(0) + u'b' << "<none>";
}

void TestIrcLineParser::malformedUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, tag);

    const IrcLine l = parseIrcLine(bytes);
    QCOMPARE(l.status(), Status::Ok);
    // Damage in the text or a tag must not move the other fields, so nick, command and target are
    // the same in every row.
    QCOMPARE(l.nick().toString(), QStringLiteral("n"));
    QCOMPARE(l.command().toString(), QStringLiteral("PRIVMSG"));
    QCOMPARE(l.param(0).toString(), QStringLiteral("#c"));
    QCOMPARE(opt(l.textAfterTarget()), text);
    QCOMPARE(opt(l.tag(u"k")), tag);
}

void TestIrcLineParser::copiesOutliveTheOriginal()
{
    IrcLine copy;
    {
        QByteArray bytes("@msgid=a\\sb :n!u@h PRIVMSG #c :hello there");
        IrcLine original = parseIrcLine(bytes);
        copy = original;
        // Overwrites the source bytes before they go out of scope. A copy that still pointed into
        // them would then show "x" characters rather than pass by luck on freed memory.
        bytes.fill('x');
    }
    QCOMPARE(copy.nick().toString(), QStringLiteral("n"));
    // This value was unescaped, so its text is not found as such in the input; the copy must keep
    // that rewritten text alive too.
    QCOMPARE(opt(copy.tag(u"msgid")), QStringLiteral("a b"));
    QCOMPARE(opt(copy.textAfterTarget()), QStringLiteral("hello there"));
}

// Lines end at CR LF and come out without it. The pending column counts the bytes still waiting
// after the last complete line.
void TestIrcLineParser::splitter_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<qsizetype>("pending");

    QTest::newRow("three lines in one chunk") << QList<QByteArray> { "a\r\nb\r\nc\r\n" } << QList<QByteArray> { "a", "b", "c" } << qsizetype(0);
    QTest::newRow("bare LF ends no line") << QList<QByteArray> { "a\nb\r\n" } << QList<QByteArray> { "a\nb" } << qsizetype(0);
    QTest::newRow("line over two chunks") << QList<QByteArray> { ":srv 00", "1 me\r\n" } << QList<QByteArray> { ":srv 001 me" } << qsizetype(0);
    // A CR at the end of a chunk must be held back, since the next chunk may start with its LF.
    QTest::newRow("CR and LF in separate chunks") << QList<QByteArray> { "abc\r", "\ndef\r\n" } << QList<QByteArray> { "abc", "def" } << qsizetype(0);
    QTest::newRow("remainder kept") << QList<QByteArray> { "a\r\npart" } << QList<QByteArray> { "a" } << qsizetype(4);
    QTest::newRow("remainder completed later") << QList<QByteArray> { "a\r\npa", "rt", "\r\n" } << QList<QByteArray> { "a", "part" } << qsizetype(0);
    // The three bytes of one character arrive in two chunks. The splitter works on bytes, so
    // decoding has to wait until the line is whole.
    QTest::newRow("multi-byte character split") << QList<QByteArray> { "x\xE2\x9C", "\x93y\r\n" } << QList<QByteArray> { "x\xE2\x9C\x93y" } << qsizetype(0);
    QTest::newRow("empty lines") << QList<QByteArray> { "\r\n\r\n" } << QList<QByteArray> { "", "" } << qsizetype(0);
    QTest::newRow("inner CR kept") << QList<QByteArray> { "a\rb\r\n" } << QList<QByteArray> { "a\rb" } << qsizetype(0);
    // The first CR belongs to the line and just the one before the LF goes.
    QTest::newRow("only one CR stripped") << QList<QByteArray> { "a\r\r\n" } << QList<QByteArray> { "a\r" } << qsizetype(0);
    QTest::newRow("text after the last CR LF waits") << QList<QByteArray> { "a\r\nb\n" } << QList<QByteArray> { "a" } << qsizetype(2);
    QTest::newRow("byte by byte") << QList<QByteArray> { "P", "I", "N", "G", "\r", "\n", "x" } << QList<QByteArray> { "PING" } << qsizetype(1);
}

void TestIrcLineParser::splitter()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(qsizetype, pending);

    IrcLineSplitter s;
    QList<QByteArray> got;
    for (const QByteArray& chunk : chunks) {
        s.append(chunk);
        // Draining after every chunk, as opposed to once at the end, makes the splitter keep
        // partial lines across calls.
        got += drain(s);
    }
    QCOMPARE(got, lines);
    QCOMPARE(s.pendingBytes(), pending);
    QCOMPARE(s.droppedLines(), qint64(0));
}

// Every row ends with a CR LF, because the test expects no pending bytes at the end.
void TestIrcLineParser::splitterDropsOverlongLines_data()
{
    constexpr qsizetype max = IrcLineSplitter::kMaxLineBytes;
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<qint64>("dropped");

    // The limit counts the line's content without its CR LF, so exactly max bytes still pass.
    QTest::newRow("exactly the limit is kept") << QList<QByteArray> { QByteArray(max, 'x') + "\r\nok\r\n" }
                                               << QList<QByteArray> { QByteArray(max, 'x'), "ok" } << qint64(0);
    QTest::newRow("terminated, one byte over") << QList<QByteArray> { QByteArray(max + 1, 'x') + "\r\nok\r\n" }
                                               << QList<QByteArray> { "ok" } << qint64(1);
    // Once the line is over the limit, all that follows up to its CR LF belongs to it: "yyy" and
    // "tail" are discarded, and the drop counts once, not per chunk.
    QTest::newRow("unterminated, then its end arrives")
        << QList<QByteArray> { "before\r\n" + QByteArray(max + 1, 'x'), "yyy", "tail\r\nnext\r\n" }
        << QList<QByteArray> { "before", "next" } << qint64(1);
    // The CR arrives while the long line is over the limit and its LF comes in the next chunk, so
    // the CR has to be remembered even though the line's bytes are thrown away.
    QTest::newRow("end of the long line in the same chunk as more")
        << QList<QByteArray> { QByteArray(max + 10, 'x') + "\r", "\nnext\r\n" } << QList<QByteArray> { "next" } << qint64(1);
    QTest::newRow("two long lines") << QList<QByteArray> { QByteArray(max + 1, 'x'), "\r\n", QByteArray(max + 1, 'y') + "\r\nz\r\n" }
                                    << QList<QByteArray> { "z" } << qint64(2);
}

void TestIrcLineParser::splitterDropsOverlongLines()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(qint64, dropped);

    IrcLineSplitter s;
    QList<QByteArray> got;
    for (const QByteArray& chunk : chunks) {
        s.append(chunk);
        got += drain(s);
    }
    QCOMPARE(got, lines);
    QCOMPARE(s.droppedLines(), dropped);
    QCOMPARE(s.pendingBytes(), qsizetype(0));
}

void TestIrcLineParser::splitterStaysBoundedOnEndlessLine()
{
    IrcLineSplitter s;
    const QByteArray chunk(4096, 'x');
    for (int i = 0; i < 200; ++i) { // 800 KiB without a line end
        s.append(chunk);
        QVERIFY(drain(s).isEmpty());
        // Checked after drain(), so the bound holds between reads, not necessarily right after
        // append().
        QVERIFY(s.pendingBytes() <= IrcLineSplitter::kMaxLineBytes);
    }
    // The drop is already counted while the line is still running, and further chunks do not raise
    // the count.
    QCOMPARE(s.droppedLines(), qint64(1));
    // "end" is the tail of the skipped line, so the first line to come out is the one after it.
    s.append("end\r\n:srv 001 me\r\n");
    QCOMPARE(drain(s), QList<QByteArray> { ":srv 001 me" });
}

void TestIrcLineParser::splitterReset()
{
    IrcLineSplitter s;
    s.append("half a li");
    QCOMPARE(s.pendingBytes(), qsizetype(9));
    s.reset();
    // Were the 9 old bytes still there, the first line would read "half a line"; after reset() it
    // is just "ne".
    s.append("ne\r\nwhole\r\n");
    // The extra parentheses keep the comma inside the braces from being read as a separator of
    // macro arguments.
    QCOMPARE(drain(s), (QList<QByteArray> { "ne", "whole" }));

    s.append(QByteArray(IrcLineSplitter::kMaxLineBytes + 1, 'x'));
    QVERIFY(drain(s).isEmpty());
    s.reset(); // also ends the skipping of the long line
    s.append("fresh\r\n");
    QCOMPARE(drain(s), QList<QByteArray> { "fresh" });
    // The overlong line came before the reset, so a count of 0 shows that reset() clears the
    // counter as well.
    QCOMPARE(s.droppedLines(), qint64(0));
}

// The test class with Q_OBJECT is defined in a source file, so its moc output is included below,
// after the class.
WL_TEST_GUILESS_MAIN(TestIrcLineParser)
#include "tst_irc_line_parser.moc"
