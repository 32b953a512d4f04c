// The operator command dialogs and the results window as a person sees them
// over the chat screen, in a real X window: the GLINE, CONNECT, DIE, LOCOPS
// and MKPASSWD dialogs with their fields filled (GLINE also after a press
// that sent nothing, with no connection), and the results window
// waiting, with rows of the three kinds and with an empty answer.

#include "../../../qml/shot_case.h"
#include "screens/operator/commands/oper_command_dialog_state.h"
#include "screens/operator/operator_layer_state.h"
#include "screens/operator/results/ircop_results.h"
#include "test_main.h"

class TstIRCOpCommandsScreens : public ShotCase {
    Q_OBJECT

    OperatorLayerState* layer(ScreenshotSaver& s)
    {
        QObject* item = s.find(QStringLiteral("operatorLayer"));
        return item ? qobject_cast<OperatorLayerState*>(item->property("state").value<QObject*>()) : nullptr;
    }

    // An item of the visual tree under `item`: the fields come from a
    // Repeater, whose items are not QObject children of the dialog.
    static QQuickItem* findItem(QQuickItem* item, const QString& objectName)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findItem(child, objectName))
                return found;
        }
        return nullptr;
    }

    // Types into the field `index` of the open dialog.
    static bool type(ScreenshotSaver& s, int index, const QString& text, bool multiLine = false)
    {
        QObject* dialog = s.find(QStringLiteral("operCommandDialog"));
        QQuickItem* content = dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr;
        QQuickItem* field = findItem(content, (multiLine ? QStringLiteral("operCommandArea") : QStringLiteral("operCommandInput")) + QString::number(index));
        return field && field->setProperty("text", text);
    }

private slots:
    void dialogs_data() { themeRows({ "Oscuro", "Claro" }); }
    void dialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("ircop-command"), theme);
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        OperatorLayerState* state = layer(s);
        QVERIFY(state);

        struct Shot {
            const char* id;
            QList<std::pair<QString, bool>> values;
        };
        const QList<Shot> shots {
            { "gline", { { "*@spam.example.net", false }, { "1d", false }, { "Spam reiterado en #orbelnet", false } } },
            { "connect", { { "hoja.orbelnet.test", false }, { "7000", false }, { "clave-de-enlace", false } } },
            { "die", { { "Mantenimiento programado", false } } },
            { "locops", { { "Reinicio del nodo a las 22:00.\nAvisad si veis algo raro.", true } } },
            { "mkpasswd", { { "s3creto", false } } },
        };
        for (const Shot& shot : shots) {
            const QString id = QString::fromUtf8(shot.id);
            QVERIFY(state->openCommandDialog(id));
            QTRY_VERIFY(opened(s, QStringLiteral("operCommandDialog")));
            for (int i = 0; i < shot.values.size(); ++i)
                QVERIFY(type(s, i, shot.values.at(i).first, shot.values.at(i).second));
            auto* dialogState = qobject_cast<OperCommandDialogState*>(
                s.find(QStringLiteral("operCommandDialog"))->property("dialogState").value<QObject*>());
            QVERIFY(dialogState);
            QCOMPARE(dialogState->commandId(), id);
            QCOMPARE(dialogState->values().value(0), shot.values.at(0).first);
            if (id == u"connect") {
                // The default port was replaced by what was typed.
                QCOMPARE(dialogState->values().value(1), QStringLiteral("7000"));
            }
            QVERIFY(s.settle());
            saved(id);
            // Not connected: the press sends nothing, and the dialog stays
            // open and says so.
            QMetaObject::invokeMethod(s.find(QStringLiteral("operCommandConfirm")), "clicked");
            QTRY_VERIFY(!dialogState->error().isEmpty());
            QVERIFY(opened(s, QStringLiteral("operCommandDialog")));
            if (id == u"gline") {
                QVERIFY(s.settle());
                saved(id + QStringLiteral("-not-sent"));
            }
            QMetaObject::invokeMethod(s.find(QStringLiteral("operCommandCancel")), "clicked");
            QTRY_VERIFY(!s.find(QStringLiteral("operCommandDialog"))->property("visible").toBool());
            QVERIFY(!dialogState->isOpen());
        }
    }

    void results_data() { themeRows({ "Oscuro", "Claro" }); }
    void results()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("ircop-results"), theme);
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        // Opened as the composer and the dialogs open it, right after the
        // request went out.
        QVERIFY(shellRouter().request(shell::OpenIrcOpResults { QStringLiteral("Recarga de Configuración") }));
        QTRY_VERIFY(opened(s, QStringLiteral("ircOpResultsWindow")));
        auto* results = qobject_cast<IRCOpResultsState*>(
            s.find(QStringLiteral("ircOpResultsWindow"))->property("resultsState").value<QObject*>());
        QVERIFY(results);
        QVERIFY(results->waiting());
        QVERIFY(s.settle());
        saved(QStringLiteral("waiting"));

        _fx->engine().notifyIRCOpCommandListeners({
            QStringLiteral("*** Notice -- [INFO] Rehashing config file inspircd.conf"),
            QStringLiteral("[ERROR] Module m_geoip.so failed to load: file not found"),
            QStringLiteral("*** Notice -- Configuration loaded: 3 modules, 12 links"),
            QStringLiteral("irc.orbelnet.test 1.2 :Servidor principal de Orbelnet, con un texto lo bastante largo para ocupar dos líneas en la ventana"),
            QStringLiteral("Rehash completed"),
        });
        QVERIFY(!results->waiting());
        QCOMPARE(results->rows()->rowCount(), 5);
        QVERIFY(s.settle());
        saved(QStringLiteral("rows"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("ircOpResultsClose")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("ircOpResultsWindow"))->property("visible").toBool());

        QVERIFY(shellRouter().request(shell::OpenIrcOpResults { QStringLiteral("Hora del Servidor") }));
        QTRY_VERIFY(opened(s, QStringLiteral("ircOpResultsWindow")));
        QVERIFY(results->waiting());
        _fx->engine().notifyIRCOpCommandListeners({});
        QVERIFY(results->empty());
        QVERIFY(s.settle());
        saved(QStringLiteral("empty"));
    }
};

WL_SHOTS_MAIN(TstIRCOpCommandsScreens)
#include "tst_ircop_commands_screens.moc"
