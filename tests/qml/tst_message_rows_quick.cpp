// Message rows drawn from rows shaped as the message list gives them
// (record, header, content pieces, action and system lines, highlights),
// driven like a person: links and video boxes open their address, the
// conference button asks for its call, copy buttons and "Copiar" fill the
// clipboard, inline pictures decode or show the broken-image placeholder.

#include "qml_test_engine.h"
#include "quick_test_main.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "screens/chat/timeline/message_tile.h"
#include "test_gif.h"
#include "test_main.h"
#include "views/data_image_provider.h"
#include "views/emoji_glyphs.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQuickTest>

#include <memory>

// A typed row value from a map: each key sets the property of its name,
// nested maps the nested values; a missing key keeps the default.
template <typename T>
T fromMap(const QVariant& from)
{
    T value;
    const QVariantMap map = from.toMap();
    const QMetaObject& meta = T::staticMetaObject;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int at = meta.indexOfProperty(it.key().toLatin1().constData());
        if (at < 0)
            continue;
        const QMetaProperty property = meta.property(at);
        QVariant v = it.value();
        if (property.metaType() == QMetaType::fromType<message_tile::TimeSlots>())
            v = QVariant::fromValue(fromMap<message_tile::TimeSlots>(v));
        else if (property.metaType() == QMetaType::fromType<message_tile::AvatarLook>())
            v = QVariant::fromValue(fromMap<message_tile::AvatarLook>(v));
        else
            v.convert(property.metaType());
        property.writeOnGadget(&value, v);
    }
    return value;
}

// A list model whose rows are maps shaped as the message list's roles:
// each role is the map's value under the role's name, the typed roles
// typed (their default when absent). A row without a tile is drawn as the
// message list draws a compact row, from its header's time, icon and nick.
class MapRows : public QAbstractListModel {
    Q_OBJECT

public:
    static const QList<QByteArray>& names()
    {
        static const QList<QByteArray> n { "record", "rowKey", "highlight", "rowKind", "header",
                                           "content", "action", "systemText", "pending", "pendingLabel",
                                           "pendingId", "channel", "displayText", "message", "styledText", "tile", "nick",
                                           "look", "actions", "replyPreview", "translationLine" };
        return n;
    }
    void setRows(const QVariantList& rows)
    {
        beginResetModel();
        _rows = rows;
        endResetModel();
    }
    void setRow(int row, const QVariant& value)
    {
        _rows[row] = value;
        emit dataChanged(index(row), index(row));
    }
    // As the message rows do: the row taken out and put back.
    Q_INVOKABLE void reshowRow(int row)
    {
        beginRemoveRows({}, row, row);
        const QVariant held = _rows.takeAt(row);
        endRemoveRows();
        beginInsertRows({}, row, row);
        _rows.insert(row, held);
        endInsertRows();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int at = role - Qt::UserRole;
        if (!index.isValid() || index.row() >= _rows.size() || at < 0 || at >= names().size())
            return {};
        const QVariantMap row = _rows.at(index.row()).toMap();
        const QByteArray& name = names().at(at);
        const QVariant value = row.value(QString::fromLatin1(name));
        if (name == "record")
            return QVariant::fromValue(fromMap<message_rows::RowRecord>(value));
        if (name == "header")
            return QVariant::fromValue(fromMap<message_rows::RowHeader>(value));
        if (name == "action")
            return QVariant::fromValue(fromMap<message_rows::RowAction>(value));
        if (name == "actions")
            return QVariant::fromValue(fromMap<message_rows::RowActions>(value));
        if (name == "replyPreview")
            return QVariant::fromValue(fromMap<message_rows::RowReply>(value));
        if (name == "translationLine")
            return QVariant::fromValue(fromMap<message_rows::RowTranslation>(value));
        if (name == "tile")
            return QVariant::fromValue(tileOf(row));
        if (name == "look")
            return tileOf(row).kind;
        if (name == "content") {
            QList<message_rows::ContentPiece> pieces;
            for (const QVariant& piece : value.toList())
                pieces.append(fromMap<message_rows::ContentPiece>(piece));
            return QVariant::fromValue(pieces);
        }
        if (name == "rowKind" || name == "highlight" || name == "rowKey")
            return value.isValid() ? value.toString() : name == "rowKind" ? QStringLiteral("message")
                                                                          : QString();
        if (name == "pending")
            return value.toBool();
        return value;
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> out;
        for (int i = 0; i < names().size(); ++i)
            out.insert(Qt::UserRole + i, names().at(i));
        return out;
    }

private:
    static message_tile::Tile tileOf(const QVariantMap& row)
    {
        if (row.contains(QStringLiteral("tile")))
            return fromMap<message_tile::Tile>(row.value(QStringLiteral("tile")));
        const QVariantMap header = row.value(QStringLiteral("header")).toMap();
        const bool continuation = row.value(QStringLiteral("record")).toMap().value(QStringLiteral("continuation")).toBool();
        message_tile::Tile tile;
        tile.kind = QStringLiteral("compact");
        tile.header = !continuation && row.value(QStringLiteral("rowKind")).toString() != u"system";
        tile.times.afterNick = true;
        tile.time = header.value(QStringLiteral("time")).toString();
        tile.icon = header.value(QStringLiteral("icon")).toString();
        tile.nick = header.value(QStringLiteral("nick")).toString();
        return tile;
    }

    QVariantList _rows;
};

class RowsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rows CONSTANT)

public:
    QObject* rows() { return &_rows; }
    Q_INVOKABLE void setRows(const QVariantList& rows) { _rows.setRows(rows); }
    Q_INVOKABLE void setRow(int row, const QVariant& value) { _rows.setRow(row, value); }

    // A two-frame GIF (red, then green) as a "data:image/gif;base64," address.
    Q_INVOKABLE static QString gifAddress()
    {
        const QByteArray gif = test_gif::make({ { Qt::red, 100 }, { Qt::green, 100 } }, 8, 8);
        return QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(gif.toBase64());
    }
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

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<MessageRowsQuickSetup>(argc, argv, "tst_message_rows_quick");
}

#include "tst_message_rows_quick.moc"
