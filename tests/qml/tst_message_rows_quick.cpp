// Message rows drawn from rows shaped as the message list gives them
// (record, header, content pieces, action and system lines, highlights),
// driven like a person: links and video boxes open their address, the
// conference button asks for its call, copy buttons and "Copiar" fill the
// clipboard, inline pictures decode or show the broken-image placeholder.

#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "views/data_image_provider.h"
#include "views/emoji_glyphs.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// A list model whose rows are maps: each role is the map's value under
// the role's name (undefined when absent).
class MapRows : public QAbstractListModel {
    Q_OBJECT

public:
    static const QList<QByteArray>& names()
    {
        static const QList<QByteArray> n { "record", "rowKey", "highlight", "rowKind", "header",
                                           "content", "action", "systemText", "pending", "pendingLabel",
                                           "pendingId", "channel", "displayText", "message", "styledText", "tile", "nick" };
        return n;
    }
    void setRows(const QVariantList& rows)
    {
        beginResetModel();
        _rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int at = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= _rows.size() || at < 0 || at >= names().size())
            return {};
        return _rows.at(index.row()).toMap().value(QString::fromLatin1(names().at(at)));
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> out;
        for (int i = 0; i < names().size(); ++i)
            out.insert(Qt::UserRole + i, names().at(i));
        return out;
    }

private:
    QVariantList _rows;
};

class RowsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rows CONSTANT)

public:
    QObject* rows() { return &_rows; }
    Q_INVOKABLE void setRows(const QVariantList& rows) { _rows.setRows(rows); }

    // A PNG of one colour as a "data:image/png;base64," address.
    Q_INVOKABLE static QString pngAddress(int width, int height, const QColor& colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }
    // A tiny PNG whose header says 60000 × 60000.
    Q_INVOKABLE static QString hugeDeclaredAddress()
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray side = QByteArray::fromHex("0000ea60");
        bytes.replace(16, 4, side);
        bytes.replace(20, 4, side);
        quint32 crc = 0xFFFFFFFF;
        for (const char c : bytes.mid(12, 17)) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
        crc ^= 0xFFFFFFFF;
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }
    Q_INVOKABLE static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE static void clearClipboard() { QGuiApplication::clipboard()->clear(); }

private:
    MapRows _rows;
};

class MessageRowsQuickSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        prepareQmlEngine(*engine);
        EmojiImageProvider::install(*engine);
        DataImageProvider::install(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), &_harness);
    }

private:
    RowsHarness _harness;
};

int main(int argc, char** argv)
{
    return runQuickTest<MessageRowsQuickSetup>(argc, argv, "tst_message_rows_quick");
}

#include "tst_message_rows_quick.moc"
