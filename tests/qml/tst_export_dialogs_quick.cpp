// The export dialogs in a window, driven like a person: a format row writes
// its file, the passphrase is trimmed from the button and from Enter (the
// encrypted file opens with the openssl tool under the trimmed key), a
// short key keeps the dialog open, and a dismissed dialog writes nothing.

#include "../providers/scope_fixture.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "screens/chat/search_export/conversation_export_state.h"
#include "test_main.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// The export over "#sala" (two messages) and "#otra" (one), writing into a
// temporary folder.
class ExportHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* exporter READ exporter CONSTANT)

public:
    ExportHarness()
    {
        const qint64 t = QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)).toMSecsSinceEpoch();
        _fx.scope->read(messagesProvider)
            .set({
                IRCMessage(QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("hola <b>a & b</b>"), t),
                IRCMessage(QStringLiteral("beto"), QStringLiteral("#otra"), QStringLiteral("no va"), t + 1000),
                IRCMessage(QStringLiteral("carla"), QStringLiteral("#Sala"), QStringLiteral("¿qué tal?"), t + 2000),
            });
        _fx.scope->read(currentChannelProvider).set(QStringLiteral("#sala"));
        _exporter = std::make_unique<ConversationExportState>(*_fx.scope);
        _exporter->setDirectory(_dir.path());
        connect(_exporter.get(), &ConversationExportState::snackBarRequested, this,
                [this](const QString& text) { _snacks.append(text); });
    }

    QObject* exporter() const { return _exporter.get(); }

    // The files in the folder, and the snack bars since the last call.
    Q_INVOKABLE QStringList files() const { return QDir(_dir.path()).entryList(QDir::Files, QDir::Name); }
    Q_INVOKABLE QStringList snacks()
    {
        const QStringList out = _snacks;
        _snacks.clear();
        return out;
    }
    Q_INVOKABLE void clear()
    {
        for (const QString& name : files())
            QFile::remove(QDir(_dir.path()).filePath(name));
        _snacks.clear();
    }
    // Where a file of the export folder lies, as the user is shown it.
    Q_INVOKABLE QString shownPath(const QString& name) const
    {
        return QDir::toNativeSeparators(QDir(_dir.path()).absoluteFilePath(name));
    }
    Q_INVOKABLE QString read(const QString& name) const { return QString::fromUtf8(bytes(name)); }
    // The encrypted file opened by the openssl tool with `passphrase`'s
    // SHA-256 as the key and the file's first 16 bytes as the IV.
    Q_INVOKABLE QString decrypt(const QString& name, const QString& passphrase) const
    {
        const QByteArray file = bytes(name);
        const QByteArray key = QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Sha256);
        QProcess p;
        p.start(QStringLiteral("openssl"),
                { QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                  QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString::fromLatin1(file.left(16).toHex()) });
        if (!p.waitForStarted())
            return QStringLiteral("<openssl missing>");
        p.write(file.mid(16));
        p.closeWriteChannel();
        p.waitForFinished();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("<openssl failed: ") + QString::fromLocal8Bit(p.readAllStandardError()) + u'>';
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    QByteArray bytes(const QString& name) const
    {
        QFile f(QDir(_dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScopeFixture _fx;
    QTemporaryDir _dir;
    std::unique_ptr<ConversationExportState> _exporter;
    QStringList _snacks;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<ExportHarness>>(argc, argv, "tst_export_dialogs_quick");
}

#include "tst_export_dialogs_quick.moc"
