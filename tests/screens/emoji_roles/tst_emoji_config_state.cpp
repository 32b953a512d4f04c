// The emoji-per-role page without a window: each pick lands in the
// preference store and a new scope reads it back (as after a restart), which
// preset cell the sheet draws selected for each role, and what the code
// field does with blank, padded and malformed codes.

#include "../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "models/emoji_config.h"
#include "providers/composer_preference_providers.h"
#include "screens/emoji_roles/emoji_config_state.h"
#include "test_main.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kCdn = QStringLiteral("https://cdn.example.test");
const QString kPath = QStringLiteral("/joypixels/assets/9.0/png/unicode/64/");

QString address(const QString& name) { return kCdn + kPath + name + QStringLiteral(".png"); }

const QStringList kShortNames { "Dueño", "Operador", "Halfop", "Voz", "Usuario", "Robot" };

QStringList fields(const EmojiConfig& c)
{
    return { c.ownerEmoji(), c.operatorEmoji(), c.halfopEmoji(), c.voiceEmoji(), c.userEmoji(), c.robotEmoji() };
}

int presetRow(const QString& name)
{
    const auto& presets = EmojiPresetsModel::presets();
    for (int row = 0; row < int(presets.size()); ++row)
        if (presets.at(row).name == name)
            return row;
    return -1;
}

struct Env {
    ScopeFixture fx;
    std::unique_ptr<EmojiConfigState> page;
    std::unique_ptr<QSignalSpy> snacks;

    Env()
    {
        page = std::make_unique<EmojiConfigState>(*fx.scope);
        snacks = std::make_unique<QSignalSpy>(page.get(), &EmojiConfigState::snackBarRequested);
        fx.clock.fireDue();
    }
    EmojiRolesModel& rows() { return *page->roles(); }
    QVariant row(int r, EmojiRolesModel::Role role) { return rows().data(rows().index(r), role); }
    QStringList shown()
    {
        QStringList out;
        for (int r = 0; r < rows().rowCount(); ++r)
            out.append(row(r, EmojiRolesModel::ValueRole).toString());
        return out;
    }
    // The names of the cells the open sheet draws selected.
    QStringList selectedCells()
    {
        EmojiPresetsModel& presets = *page->presets();
        QStringList out;
        for (int r = 0; r < presets.rowCount(); ++r)
            if (presets.data(presets.index(r), EmojiPresetsModel::SelectedRole).toBool())
                out.append(presets.data(presets.index(r), EmojiPresetsModel::NameRole).toString());
        return out;
    }
    // Opens the sheet of `role` and picks the preset `preset`, or submits
    // `code` in its field.
    bool pick(const QString& role, const QString& preset, const QString& code)
    {
        if (!page->showEmojiPicker(role))
            return false;
        if (!preset.isEmpty()) {
            page->pickPreset(presetRow(preset));
            return true;
        }
        return page->submitCode(code);
    }
    // The six values as a new scope over the same store reads them.
    QStringList afterRestart()
    {
        ProviderScope again(fx.prefs, fx.secrets, fx.clock);
        auto& config = again.read(emojiConfigProvider);
        fx.clock.fireDue();
        return fields(config.state());
    }
};

} // namespace

class TestEmojiConfigState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DeploymentSettings settings;
        QVERIFY(settings.set(QStringLiteral("emoji/cdn_host"), kCdn));
        DeploymentSettings::setInstance(settings);
    }

    // One pick per role, by preset or by code: the row shows it, the store
    // holds it under the role's own name, and a new scope reads every role
    // back with only that one changed.
    void picksSurviveARestart_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner, preset Corona") << "Dueño"
                                              << "Corona"
                                              << ""
                                              << "owner" << address("1f451");
        QTest::newRow("operator, code U+26A1") << "Operador"
                                               << ""
                                               << "U+26A1"
                                               << "operator" << address("26a1");
        QTest::newRow("halfop, padded code") << "Halfop"
                                             << ""
                                             << "  1f3b5\t"
                                             << "halfop" << address("1f3b5");
        QTest::newRow("voice, preset Estrella") << "Voz"
                                                << "Estrella"
                                                << ""
                                                << "voice" << address("2b50");
        QTest::newRow("user, code sequence") << "Usuario"
                                             << ""
                                             << "1F468 200D 1F4BB"
                                             << "user"
                                             << address("1f468-200d-1f4bb");
        QTest::newRow("robot, preset Robot") << "Robot"
                                             << "Robot"
                                             << ""
                                             << "robot" << address("1f916");
    }
    void picksSurviveARestart()
    {
        QFETCH(QString, role);
        QFETCH(QString, preset);
        QFETCH(QString, code);
        QFETCH(QString, storedName);
        QFETCH(QString, expected);
        Env env;
        QVERIFY(env.pick(role, preset, code));
        QVERIFY(!env.page->pickerOpen());

        QStringList want = fields(EmojiConfig::defaultConfig());
        const int index = int(kShortNames.indexOf(role));
        want[index] = expected;
        QCOMPARE(env.shown(), want);
        QCOMPARE(env.row(index, EmojiRolesModel::PictureRole).toUrl(), QUrl(expected));
        const QJsonObject stored
            = QJsonDocument::fromJson(env.fx.prefs.getString(EmojiConfigNotifier::kKey).value_or(QString()).toUtf8())
                  .object();
        QCOMPARE(stored.value(storedName).toString(), expected);
        QCOMPARE(env.afterRestart(), want);

        // A page opened after the restart shows the kept value too.
        ProviderScope again(env.fx.prefs, env.fx.secrets, env.fx.clock);
        EmojiConfigState reopened(again);
        env.fx.clock.fireDue();
        QCOMPARE(reopened.selectedEmojiForRole(role), std::optional<QString>(expected));
        QCOMPARE(reopened.roles()->valueAt(index), expected);
    }

    // Every role picked in turn, then "Guardar Cambios": all six kept, and
    // the message asked for (also when nothing was changed).
    void everyRoleKeptAndSaveConfirms()
    {
        Env env;
        env.page->save();
        QCOMPARE(env.snacks->size(), 1);
        QCOMPARE(env.snacks->last().at(0).toString(), QStringLiteral("Emoticonos guardados correctamente"));
        QCOMPARE(env.snacks->last().at(1).toInt(), 2000);

        const QStringList presets { "Corona", "Escudo", "Medalla", "Trofeo", "Llave", "Faro" };
        for (int i = 0; i < kShortNames.size(); ++i)
            QVERIFY(env.pick(kShortNames[i], presets[i], QString()));
        QStringList want;
        for (const QString& name : presets)
            want.append(env.page->presets()->urlAt(presetRow(name)));
        QCOMPARE(env.shown(), want);
        env.page->save();
        QCOMPARE(env.snacks->size(), 2);
        QCOMPARE(env.afterRestart(), want);
    }

    // A value kept from an earlier run reaches the rows also when the page
    // opened before the store was read.
    void storedValueArrivingLateIsShown()
    {
        ScopeFixture fx;
        fx.prefs.setString(EmojiConfigNotifier::kKey,
                           QStringLiteral(R"({"owner":"🦁","operator":"⚡","halfop":"🎵","voice":"⭐","user":"👤",)"
                                          R"("robot":"🦾"})"));
        EmojiConfigState page(*fx.scope);
        QCOMPARE(page.roles()->valueAt(0), QStringLiteral("👑"));
        fx.clock.fireDue();
        QCOMPARE(page.roles()->valueAt(0), QStringLiteral("🦁"));
        QCOMPARE(page.roles()->valueAt(5), QStringLiteral("🦾"));
        QCOMPARE(page.selectedEmojiForRole(QStringLiteral("Robot")), std::optional<QString>(QStringLiteral("🦾")));
        QVERIFY(!page.roles()->data(page.roles()->index(5), EmojiRolesModel::IsPictureRole).toBool());
        QVERIFY(page.roles()->data(page.roles()->index(5), EmojiRolesModel::PictureRole).toUrl().isEmpty());
    }

    // Which cells the sheet draws selected after a pick, for the picked
    // role and for another; an emoji character selects no cell.
    void selectionPerRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("nothing picked: owner is an emoji") << "Dueño"
                                                           << ""
                                                           << "" << QStringList {};
        QTest::newRow("Corona for the owner") << "Dueño"
                                              << "Corona"
                                              << "" << QStringList { "Corona" };
        QTest::newRow("1F451 in capitals") << "Dueño"
                                           << ""
                                           << "1F451" << QStringList { "Corona" };
        QTest::newRow("U+1f451 with its prefix") << "Operador"
                                                 << ""
                                                 << "U+1f451" << QStringList { "Corona" };
        QTest::newRow("a code of no preset") << "Voz"
                                             << ""
                                             << "1f600" << QStringList {};
        QTest::newRow("Bandera for the robot") << "Robot"
                                               << "Bandera"
                                               << "" << QStringList { "Bandera" };
    }
    void selectionPerRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, preset);
        QFETCH(QString, code);
        QFETCH(QStringList, selected);
        Env env;
        if (!preset.isEmpty() || !code.isEmpty())
            QVERIFY(env.pick(role, preset, code));

        QVERIFY(env.page->showEmojiPicker(role));
        QCOMPARE(env.page->pickerRole(), role);
        QCOMPARE(env.page->pickerTitle(), QStringLiteral("Seleccionar Emoji para ") + role);
        QCOMPARE(env.selectedCells(), selected);
        // Every other role keeps its emoji: its sheet selects nothing.
        for (const QString& other : kShortNames) {
            if (other == role)
                continue;
            QVERIFY(env.page->showEmojiPicker(other));
            QCOMPARE(env.selectedCells(), QStringList {});
        }
        // A pick made while the sheet is open shows at once.
        QVERIFY(env.page->showEmojiPicker(role));
        env.page->applyToRole(role, env.page->presets()->urlAt(presetRow(QStringLiteral("Llave"))));
        QCOMPARE(env.selectedCells(), QStringList { "Llave" });
    }

    // A text that names no role opens nothing and has no value.
    void unknownRole()
    {
        Env env;
        for (const QString& name : { QString(), QStringLiteral("dueño"), QStringLiteral("Dueño del Canal") }) {
            QVERIFY(!env.page->showEmojiPicker(name));
            QVERIFY(!env.page->selectedEmojiForRole(name).has_value());
        }
        QVERIFY(!env.page->pickerOpen());
        // Nothing to apply to while no sheet is open.
        env.page->pickPreset(0);
        QVERIFY(!env.page->submitCode(QStringLiteral("1f451")));
        QCOMPARE(env.shown(), fields(EmojiConfig::defaultConfig()));
        QVERIFY(!env.fx.prefs.getString(EmojiConfigNotifier::kKey).has_value());
    }

    // The code field: what is accepted becomes the role's address; a blank
    // does nothing; anything else is refused with a message, the sheet stays
    // open and nothing is stored.
    void codeField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "1f451" << address("1f451") << false;
        QTest::newRow("padded with prefix") << "  U+1F451  " << address("1f451") << false;
        QTest::newRow("hyphens kept") << "1f468-200d-1f4bb" << address("1f468-200d-1f4bb") << false;
        QTest::newRow("prefix on every part") << "U+1F468 U+200D U+1F4BB" << address("1f468-200d-1f4bb") << false;
        QTest::newRow("empty: nothing") << ""
                                        << "" << false;
        QTest::newRow("blanks only: nothing") << " \t "
                                              << "" << false;
        QTest::newRow("a word") << "hola"
                                << "" << true;
        QTest::newRow("an emoji character") << "👑"
                                            << "" << true;
        QTest::newRow("a path") << "1f451/../../x"
                                << "" << true;
        QTest::newRow("a query") << "1f451?x=1"
                                 << "" << true;
        QTest::newRow("a fragment") << "#1f451"
                                    << "" << true;
        QTest::newRow("two blanks inside") << "1f468  200d"
                                           << "" << true;
        QTest::newRow("too many digits") << "1f45100a"
                                         << "" << true;
        QTest::newRow("a whole address") << "https://elsewhere.test/x"
                                         << "" << true;
    }
    void codeField()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        Env env;
        QSignalSpy errors(env.page.get(), &EmojiConfigState::codeErrorChanged);
        QVERIFY(env.page->showEmojiPicker(QStringLiteral("Voz")));

        const bool accepted = env.page->submitCode(text);
        QCOMPARE(accepted, !expected.isEmpty());
        QCOMPARE(EmojiConfigState::isValidCode(text), accepted);
        QCOMPARE(env.page->pickerOpen(), !accepted);
        QCOMPARE(env.page->codeError(), refused ? EmojiConfigState::kBadCodeText : QString());
        const QString voice = accepted ? expected : QStringLiteral("⭐");
        QCOMPARE(env.page->selectedEmojiForRole(QStringLiteral("Voz")), std::optional<QString>(voice));
        QCOMPARE(env.afterRestart().at(3), voice);
        if (!accepted)
            QVERIFY(!env.fx.prefs.getString(EmojiConfigNotifier::kKey).has_value());

        // The message goes when the sheet closes or opens again.
        if (refused) {
            QCOMPARE(errors.size(), 1);
            env.page->closePicker();
            QCOMPARE(env.page->codeError(), QString());
        }
    }
};

WL_TEST_GUILESS_MAIN(TestEmojiConfigState)
#include "tst_emoji_config_state.moc"
