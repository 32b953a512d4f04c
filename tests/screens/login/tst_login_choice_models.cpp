// The login screen's choice lists without a window: the theme choices and
// the channel dialog's filtered list.

#include "../../providers/scope_fixture.h"
#include "providers/theme_provider.h"
#include "screens/login/channel_directory_model.h"
#include "screens/login/channel_filter_model.h"
#include "screens/login/theme_choice_model.h"
#include "test_main.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tests the login screen's two choice lists by building each model in memory, driving it and
// reading its rows back through the model roles. The theme tests share one notifier with the model
// through the scope of ScopeFixture, so a change made on either side must show on the other. The
// channel tests put a ChannelFilterModel over a ChannelDirectoryModel and then change the query,
// the directory or the source. Small helpers turn rows into lists of names, so a comparison covers
// both content and order.
const AppTheme& themeNamed(const QString& name)
{
    // The row indexes themes(), not just the visible ones, which is how "Kestrel", absent from the
    // model's rows, can still be made current. An unknown name ends the run here, since reading
    // the empty optional below would be undefined.
    const std::optional<qsizetype> row = AppTheme::indexOf(name);
    if (!row)
        qFatal("no theme %s", qPrintable(name));
    return AppTheme::themes().at(*row);
}

// Returns -1 for a name that is not listed, the value currentIndex() also gives when no row is
// marked, so the two can be compared directly.
int rowOf(const ThemeChoiceModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), ThemeChoiceModel::NameRole).toString() == name)
            return row;
    }
    return -1;
}

// Collects every marked row rather than stopping at the first, so a mark left behind on the old
// row shows up as a second name.
QStringList markedRows(const ThemeChoiceModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), ThemeChoiceModel::IsCurrentRole).toBool())
            out.append(model.data(model.index(row), ThemeChoiceModel::NameRole).toString());
    }
    return out;
}

QStringList names(const ChannelFilterModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), ChannelFilterModel::NameRole).toString());
    return out;
}

} // namespace

// Each case builds its own fixture or models on the stack, so none depends on the order in which
// they run. No case waits for the event loop: the models must have answered by the time a call
// returns.
class TestLoginChoiceModels : public QObject {
    Q_OBJECT

private slots:
    void themesAreTheVisibleOnesInOrder()
    {
        ScopeFixture fx;
        ThemeChoiceModel model(*fx.scope);
        const QList<AppTheme>& visible = AppTheme::visibleThemes();
        QCOMPARE(model.rowCount(), int(visible.size()));
        QCOMPARE(rowOf(model, QStringLiteral("Kestrel")), -1);
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, ThemeChoiceModel::NameRole).toString(), visible.first().name());
        // The theme gives its colours as packed ARGB numbers. fromRgba keeps the alpha byte, which
        // QColor's own constructor from such a number would ignore.
        QCOMPARE(model.data(first, ThemeChoiceModel::PrimaryRole).value<QColor>(), QColor::fromRgba(visible.first().primary()));
        QCOMPARE(model.data(first, ThemeChoiceModel::SecondaryRole).value<QColor>(), QColor::fromRgba(visible.first().secondary()));
        QCOMPARE(model.data(first, ThemeChoiceModel::AccentRole).value<QColor>(), QColor::fromRgba(visible.first().accent()));
    }

    void markedRow_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("marked");
        // An empty name means that the test sets nothing, so this row also pins "Oscuro" as the
        // starting theme.
        QTest::newRow("start") << QString() << QStringList { QStringLiteral("Oscuro") };
        QTest::newRow("visible") << QStringLiteral("Gloamtide") << QStringList { QStringLiteral("Gloamtide") };
        // Same colours as "Claro", another name: only its own row.
        QTest::newRow("system") << QStringLiteral("Sistema") << QStringList { QStringLiteral("Sistema") };
        // A current theme without a row leaves the whole list unmarked, with index -1.
        QTest::newRow("hidden") << QStringLiteral("Kestrel") << QStringList {};
    }

    // The theme is set before the model is built, so this checks the state read at construction;
    // later changes belong to the next test.
    void markedRow()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, marked);
        ScopeFixture fx;
        ThemeNotifier& notifier = fx.scope->read(themeProvider);
        if (!current.isEmpty())
            notifier.set(themeNamed(current));
        ThemeChoiceModel model(*fx.scope);
        QCOMPARE(markedRows(model), marked);
        // The empty case must be decided first, because first() may not be called on an empty
        // list.
        QCOMPARE(model.currentIndex(), marked.isEmpty() ? -1 : rowOf(model, marked.first()));
    }

    void selectMakesCurrentAndMovesTheMark()
    {
        ScopeFixture fx;
        ThemeNotifier& notifier = fx.scope->read(themeProvider);
        ThemeChoiceModel model(*fx.scope);
        // Both spies start after construction, so they count only what select() and the notifier
        // cause.
        QSignalSpy rows(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy current(&model, &ThemeChoiceModel::currentIndexChanged);

        const int verde = rowOf(model, QStringLiteral("Verde"));
        model.select(verde);
        QCOMPARE(notifier.state().name(), QStringLiteral("Verde"));
        QCOMPARE(markedRows(model), QStringList { QStringLiteral("Verde") });
        QCOMPARE(current.count(), 1);
        // The old row and the new one are told.
        QCOMPARE(rows.count(), 2);

        // Rows out of range and the current row change nothing.
        for (int row : { -1, model.rowCount(), verde })
            model.select(row);
        // The loop tried one row below the first, one past the last and the current one. The
        // signal count must still be the 1 from the real change.
        QCOMPARE(notifier.state().name(), QStringLiteral("Verde"));
        QCOMPARE(current.count(), 1);

        // A theme made current elsewhere (the edition word) moves the mark too.
        notifier.set(themeNamed(QStringLiteral("Claro")));
        QCOMPARE(markedRows(model), QStringList { QStringLiteral("Claro") });
    }

    void channelFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Blanks alone count as no query. The rows keep the order they were set in, which follows
        // neither the names nor the user numbers (40, 5, 12).
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList { "#orbelnet", "#ayuda", "#musica" };
        QTest::newRow("name, any case") << QStringLiteral(" AYU ") << QStringList { "#ayuda" };
        QTest::newRow("topic only") << QStringLiteral("rock") << QStringList { "#musica" };
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList {};
    }

    void channelFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        ChannelDirectoryModel directory;
        directory.setChannels({
            ChannelInfo(QStringLiteral("#orbelnet"), 40, QStringLiteral("Canal principal")),
            ChannelInfo(QStringLiteral("#ayuda"), 5, QString()),
            ChannelInfo(QStringLiteral("#musica"), 12, QStringLiteral("Rock y pop")),
        });
        ChannelFilterModel model;
        model.setSource(&directory);
        QSignalSpy count(&model, &ChannelFilterModel::countChanged);
        model.setQuery(query);
        QCOMPARE(names(model), expected);
        QCOMPARE(model.count(), int(expected.size()));
        QCOMPARE(model.sourceCount(), 3);
        // The spy starts when the count is already 3. The blank query keeps 3 and must stay
        // silent; the others go from 3 to 1 or 0 and announce it once.
        QCOMPARE(count.count(), expected.size() == 3 ? 0 : 1);
    }

    // Enter in the search: the listed channel of the typed name, else the
    // name as typed with its '#'; nothing for what no channel can be named.
    void nameToEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("listed") << "#ayuda"
                                << "#ayuda";
        // Trimmed, given its '#' and matched without regard to case, " MUSICA " yields the listed
        // spelling.
        QTest::newRow("listed, other letters, no #") << " MUSICA "
                                                     << "#musica";
        QTest::newRow("unlisted") << "nuevo"
                                  << "#nuevo";
        // With no listed match the capital stays as typed, while the two '#' become one.
        QTest::newRow("unlisted, its # kept once") << "##Nuevo"
                                                   << "#Nuevo";
        QTest::newRow("blank inside") << "mi canal"
                                      << "";
        QTest::newRow("comma") << "a,b"
                               << "";
        // The control character is joined on as a QChar because "\x07b" in one literal would take
        // the 'b' as a further hex digit.
        QTest::newRow("control character") << (QStringLiteral("a") + QChar(0x07) + QStringLiteral("b")) << "";
        QTest::newRow("nothing") << "  "
                                 << "";
        QTest::newRow("only #") << "#"
                                << "";
    }
    void nameToEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        ChannelDirectoryModel directory;
        directory.setChannels({
            ChannelInfo(QStringLiteral("#ayuda"), 5, QString()),
            ChannelInfo(QStringLiteral("#musica"), 12, QStringLiteral("Rock y pop")),
        });
        ChannelFilterModel model;
        model.setSource(&directory);
        QCOMPARE(model.nameToEnter(typed), chosen);
    }

    void channelFilterFollowsTheDirectory()
    {
        ChannelDirectoryModel directory;
        ChannelFilterModel model;
        model.setSource(&directory);
        // The query is set while the directory is still empty and must be kept until there are
        // channels to apply it to.
        model.setQuery(QStringLiteral("sala"));
        QCOMPARE(model.sourceCount(), 0);

        // A directory that arrives later is filtered by the same text.
        QSignalSpy count(&model, &ChannelFilterModel::countChanged);
        // One character more than the 60 that the short form keeps, so this is the shortest topic
        // that gets cut.
        const QString longTopic = QString(61, u'x');
        directory.setChannels({
            ChannelInfo(QStringLiteral("#sala"), 3, longTopic),
            ChannelInfo(QStringLiteral("#otra"), 1, QString()),
        });
        // The visible count goes from 0 to 1 in one signal, although two channels arrived.
        QCOMPARE(count.count(), 1);
        QCOMPARE(model.sourceCount(), 2);
        QCOMPARE(names(model), QStringList { QStringLiteral("#sala") });
        QCOMPARE(model.data(model.index(0), ChannelFilterModel::UsersRole).toInt(), 3);
        QCOMPARE(model.data(model.index(0), ChannelFilterModel::TopicRole).toString(), longTopic);
        QCOMPARE(model.data(model.index(0), ChannelFilterModel::ShortTopicRole).toString(), QString(60, u'x') + QStringLiteral("..."));

        // The directory gone: nothing listed, nothing dangling.
        {
            // This second directory takes the first one's place and is destroyed at the closing
            // brace while it is still the model's source. The query "sala" still applies, so
            // "#sala2" counts as 1 before that and must be gone after it.
            ChannelDirectoryModel gone;
            model.setSource(&gone);
            gone.setChannels({ ChannelInfo(QStringLiteral("#sala2"), 1, QString()) });
            QCOMPARE(model.count(), 1);
        }
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.sourceCount(), 0);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
WL_TEST_GUILESS_MAIN(TestLoginChoiceModels)
#include "tst_login_choice_models.moc"
