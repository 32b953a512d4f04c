#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What an export gives back: the file name once the file is complete on disk,
// or, when nothing was written, a Spanish message the screen may show.
struct APP_EXPORT ExportResult {
    std::optional<QString> fileName; // name only, inside the export folder
    QString filePath;                // absolute path of the written file
    QString error;                   // empty on success
};

// Writes the messages of one conversation to a file in the export folder as
// plain text, an HTML page or an AES-256-CBC encrypted text. Files are
// written through QSaveFile, so a failed export leaves no file behind.
class APP_EXPORT ExportService {
public:
    ExportService() = delete;

    // The folder used when the caller names none: the user's documents.
    static QString defaultExportDirectory();

    static ExportResult exportToText(const QList<IRCMessage>& messages, const QString& channelName,
                                     const QString& directory = QString());
    static ExportResult exportToHTML(const QList<IRCMessage>& messages, const QString& channelName,
                                     const QString& directory = QString());
    // The passphrase is trimmed before use; fewer than 8 characters left
    // refuse the export.
    static ExportResult exportEncryptedLogs(const QString& channelName, const QString& passphrase,
                                            const QList<IRCMessage>& messages,
                                            const QString& directory = QString());

    // "irc_" + the conversation name without "#" + "_" + local time + ext.
    // Characters that could reach outside the export folder or upset a file
    // system (separators, dots, control characters...) become "_": the
    // conversation name comes from the server.
    static QString fileName(const QString& channelName, const QDateTime& now, const QString& extension);
    static QString buildText(const QList<IRCMessage>& messages, const QString& channelName,
                             const QDateTime& now);
    static QString buildHTML(const QList<IRCMessage>& messages, const QString& channelName,
                             const QDateTime& now);
    static QString escapeHtml(const QString& text);

    // The 16 IV bytes followed by the ciphertext; empty when the cipher
    // fails.
    static QByteArray _encryptAES(const QByteArray& plaintext, const QString& passphrase);
    // SHA-256 of the UTF-8 bytes of the trimmed passphrase.
    static QByteArray _deriveKey(const QString& passphrase);
    // PKCS#7 to a multiple of 16 bytes (a whole block when already aligned).
    static QByteArray _pad(const QByteArray& data);

    static constexpr int kMinPassphraseLength = 8;
};
