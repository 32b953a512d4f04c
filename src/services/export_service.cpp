/*
 * Turns a list of chat messages into bytes and puts them on disk as one file. The export methods
 * take the current time once, build the text or page in memory, and hand name and bytes to
 * deliver(), which wraps writeAtomically() and fills the ExportResult. The encrypted export adds a
 * step between building and delivering, and can stop there before any file is touched. Nothing is
 * kept between calls. A failure's user-facing text travels in the result, while its technical
 * cause goes to the debug log.
 */
#include "services/export_service.h"

#include "utils/irc_color_parser.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kBlockSize = 16;
constexpr int kHeaderRuleWidth = 80;

// ExportService is not a QObject and has no tr() of its own, so the translation context is named
// by hand. Without a matching translation Qt gives back the source text, here Spanish.
QString tr(const char* text)
{
    return QCoreApplication::translate("ExportService", text);
}

QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString messageTime(const IRCMessage& message)
{
    return QDateTime::fromMSecsSinceEpoch(message.time()).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

// One message as a log line reads it: an action as "* nick text", a line of
// the client's own (joins, quits, notices) as "*** nick text", anything else
// as "<nick> text". Colours and other formatting codes are dropped: a text
// file cannot show them, and raw they are unreadable bytes.
QString textLine(const IRCMessage& m)
{
    const QString nick = IRCColorParser::stripIRCFormatting(m.nick());
    const QString text = IRCColorParser::stripIRCFormatting(m.message());
    // The action test comes first, so a message that is both an action and a system line is
    // written as an action.
    if (m.isAction())
        return QStringLiteral("* ") + nick + QLatin1Char(' ') + text;
    if (m.isSystem())
        return nick.isEmpty() ? QStringLiteral("*** ") + text : QStringLiteral("*** ") + nick + QLatin1Char(' ') + text;
    return QLatin1Char('<') + nick + QStringLiteral("> ") + text;
}

// Writes the whole file or nothing: QSaveFile only replaces the target on a
// successful commit. Returns the Spanish failure text, empty on success.
QString writeAtomically(const QString& directory, const QString& name, const QByteArray& bytes,
                        QString* filePath, QString* diagnostic)
{
    const QString folder = directory.isEmpty() ? ExportService::defaultExportDirectory() : directory;
    const QString failure = tr("No se pudo guardar la exportación en la carpeta elegida.");
    if (!QDir().mkpath(folder)) {
        *diagnostic = QStringLiteral("no se pudo crear la carpeta ") + folder;
        return failure;
    }
    const QDir dir(folder);
    const QString path = dir.absoluteFilePath(name);
    // The name is already reduced to safe characters; this only guards
    // against that rule being loosened one day.
    if (QFileInfo(path).absoluteDir() != QDir(dir.absolutePath())) {
        *diagnostic = QStringLiteral("nombre de archivo fuera de la carpeta");
        return failure;
    }
    // The bytes go to a temporary file until commit(). An early return destroys the uncommitted
    // QSaveFile, which discards that temporary and leaves an earlier file of the same name as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *diagnostic = file.errorString();
        return failure;
    }
    if (file.write(bytes) != bytes.size()) {
        *diagnostic = file.errorString();
        file.cancelWriting();
        return failure;
    }
    if (!file.commit()) {
        *diagnostic = file.errorString();
        return failure;
    }
    *filePath = path;
    return QString();
}

// Sets fileName only when the error text is empty, so a caller can test either one: on failure
// fileName has no value and filePath stays empty.
ExportResult deliver(const QString& directory, const QString& name, const QByteArray& bytes,
                     const char* diagnosticPrefix)
{
    ExportResult result;
    QString diagnostic;
    result.error = writeAtomically(directory, name, bytes, &result.filePath, &diagnostic);
    if (result.error.isEmpty())
        result.fileName = name;
    else
        WL_DEBUG(lcServices) << diagnosticPrefix << diagnostic;
    return result;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

QString ExportService::defaultExportDirectory()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

// Each "#" is removed before the other characters are mapped, so "##c++" becomes "c++" and then
// "c__", and the file name starts with "irc_c___". Letters and digits are judged by Unicode, so
// accented names survive. The extension is appended as given.
QString ExportService::fileName(const QString& channelName, const QDateTime& now, const QString& extension)
{
    QString name = channelName;
    name.remove(QLatin1Char('#'));
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    }
    // The time uses "-" where stamp() uses ":", because Windows does not allow a colon in a file
    // name.
    return QStringLiteral("irc_") + name + QLatin1Char('_')
        + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + extension;
}

QString ExportService::buildText(const QList<IRCMessage>& messages, const QString& channelName,
                                 const QDateTime& now)
{
    QString out;
    out += QStringLiteral("IRC Chat Export - ") + channelName + QLatin1Char('\n');
    out += QStringLiteral("Exported: ") + stamp(now) + QLatin1Char('\n');
    out += QString(kHeaderRuleWidth, QLatin1Char('=')) + QLatin1Char('\n');
    out += QLatin1Char('\n');
    for (const IRCMessage& m : messages)
        out += QLatin1Char('[') + messageTime(m) + QStringLiteral("] ") + textLine(m) + QLatin1Char('\n');
    return out;
}

// The ampersand has to go first: replaced last, it would also hit the ones the other steps insert,
// and "<" would end as "&amp;lt;". In this order "a<b&c" gives "a&lt;b&amp;c".
QString ExportService::escapeHtml(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return out;
}

QString ExportService::buildHTML(const QList<IRCMessage>& messages, const QString& channelName,
                                 const QDateTime& now)
{
    const QString name = escapeHtml(channelName);
    QString out;
    out += QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>IRC Chat Export - ")
        + name + QStringLiteral("</title></head><body>\n");
    out += QStringLiteral("<h1>IRC Chat Export - ") + name + QStringLiteral("</h1>\n");
    out += QStringLiteral("<p>Exported: ") + stamp(now) + QStringLiteral("</p><hr>\n");
    for (const IRCMessage& m : messages) {
        out += QStringLiteral("<p><strong>[") + messageTime(m) + QStringLiteral("]</strong> &lt;")
            + escapeHtml(m.nick()) + QStringLiteral("&gt; ") + escapeHtml(m.message())
            + QStringLiteral("</p>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out;
}

// Gives 32 bytes, the key length AES-256 needs. The trimming matches the length check in
// exportEncryptedLogs(), so the characters counted are the ones hashed. Changing the trim, the
// encoding or the hash would make existing files unreadable with the same passphrase.
QByteArray ExportService::_deriveKey(const QString& passphrase)
{
    return QCryptographicHash::hash(passphrase.trimmed().toUtf8(), QCryptographicHash::Sha256);
}

// Each added byte holds the number of bytes added, so whoever decrypts can strip them by reading
// the last one. For 20 bytes, 16 - 20 % 16 = 12, so twelve bytes of value 12 make 32. For 32 bytes
// the count is 16, making 48.
QByteArray ExportService::_pad(const QByteArray& data)
{
    const int count = kBlockSize - int(data.size() % kBlockSize);
    return data + QByteArray(count, char(count));
}

QByteArray ExportService::_encryptAES(const QByteArray& plaintext, const QString& passphrase)
{
    const QByteArray key = _deriveKey(passphrase);
    const QByteArray padded = _pad(plaintext);

    // A fresh random IV for each call makes the same text under the same passphrase encrypt
    // differently. Decryption needs it and it is not secret, so it is returned in front of the
    // ciphertext.
    QByteArray iv(kBlockSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kBlockSize) != 1)
        return {};

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        return {};
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData()))
        != 1)
        return {};
    // The padding is ours (_pad), so the cipher must not add another block.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);

    // The update step of a block cipher may write up to a block more than its input, hence the
    // spare 16 bytes; truncate() below cuts the buffer to what was really written.
    QByteArray cipher(padded.size() + kBlockSize, '\0');
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(cipher.data()), &written,
                          reinterpret_cast<const unsigned char*>(padded.constData()), int(padded.size()))
        != 1)
        return {};
    int tail = 0;
    // With padding off this step adds no bytes and fails if a partial block is left over, which
    // _pad() rules out.
    if (EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(cipher.data()) + written, &tail) != 1)
        return {};
    cipher.truncate(written + tail);
    // For 20 bytes of plaintext this is 16 bytes of IV and 32 of ciphertext, 48 in all.
    return iv + cipher;
}

ExportResult ExportService::exportToText(const QList<IRCMessage>& messages, const QString& channelName,
                                         const QString& directory)
{
    // One reading of the clock serves both the file name and the heading inside the file, so the
    // two agree.
    const QDateTime now = QDateTime::currentDateTime();
    return deliver(directory, fileName(channelName, now, QStringLiteral(".txt")),
                   buildText(messages, channelName, now).toUtf8(),
                   "❌ [ExportService] Error exportando a texto: ");
}

ExportResult ExportService::exportToHTML(const QList<IRCMessage>& messages, const QString& channelName,
                                         const QString& directory)
{
    const QDateTime now = QDateTime::currentDateTime();
    return deliver(directory, fileName(channelName, now, QStringLiteral(".html")),
                   buildHTML(messages, channelName, now).toUtf8(),
                   "❌ [ExportService] Error exportando a HTML: ");
}

ExportResult ExportService::exportEncryptedLogs(const QString& channelName, const QString& passphrase,
                                                const QList<IRCMessage>& messages, const QString& directory)
{
    const char* prefix = "❌ [ExportService] Error exportando encriptado: ";
    ExportResult result;
    // Blanks at the ends do not count: seven letters with two spaces on each side are refused,
    // although eleven characters were typed.
    if (passphrase.trimmed().size() < kMinPassphraseLength) {
        result.error = tr("La clave debe tener al menos 8 caracteres");
        WL_DEBUG(lcServices) << prefix << "clave demasiado corta";
        return result;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray bytes = _encryptAES(buildText(messages, channelName, now).toUtf8(), passphrase);
    // A successful result holds at least the IV and one block, 32 bytes, so an empty one can only
    // mean that encryption failed.
    if (bytes.isEmpty()) {
        result.error = tr("No se pudo encriptar la exportación.");
        WL_DEBUG(lcServices) << prefix << "fallo del cifrado";
        return result;
    }
    return deliver(directory, fileName(channelName, now, QStringLiteral(".enc")), bytes, prefix);
}
