#pragma once

// The connection debug window: the log lines it was handed, each coloured
// by the first keyword class it matches, and whether the view follows the
// end when it is handed a longer list. It shows the lines as given; the
// log masks secrets before anything reaches it.

#include "app_export.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace debug_connection {

// One keyword class: an entry containing any of the words (plain,
// case-sensitive) takes its colours.
struct LineClass {
    QString name;
    QStringList words;
    QColor background; // the class colour at 10 %
    QColor text;
};

// The classes in the order they are tried; the first match decides.
APP_EXPORT const std::vector<LineClass>& lineClasses();
// The index in lineClasses() of the class of `line`; -1 for none.
APP_EXPORT int classOf(const QString& line);

} // namespace debug_connection

// One row per line; the class is found once, when the list is handed over.
class APP_EXPORT DebugLinesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DebugConnectionWindowState")
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        LineClassRole,  // the class's name, "" for none
        BackgroundRole, // transparent for none
        TextColorRole,  // "#AARRGGBB"; "" for none: the theme's text colour
    };

    explicit DebugLinesModel(QObject* parent = nullptr);
    void setLines(const QStringList& lines);
    int count() const override { return int(_lines.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QStringList _lines;
    std::vector<int> _classes;
};

class APP_EXPORT DebugConnectionWindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY autoScrollChanged)
    Q_PROPERTY(DebugLinesModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY linesChanged)

public:
    static inline const QString kEmptyText = QStringLiteral("No hay mensajes de conexión aún...");
    static constexpr int kScrollMs = 200;

    explicit DebugConnectionWindowState(QObject* parent = nullptr);

    QStringList lines() const { return _lines; }
    // Handed a new list: when it is longer than the last one and the view
    // follows the end, scrollToEndRequested() asks the view to scroll after
    // the next frame. The first list (the window opening) never scrolls.
    void setLines(const QStringList& lines);
    bool autoScroll() const { return _autoScroll; }
    void setAutoScroll(bool on);
    Q_INVOKABLE void toggleAutoScroll() { setAutoScroll(!_autoScroll); }
    DebugLinesModel* rows() { return &_rows; }
    // "Total: n mensajes".
    QString totalText() const;

signals:
    void linesChanged();
    void autoScrollChanged();
    void scrollToEndRequested();

private:
    QStringList _lines;
    bool _handed = false;
    bool _autoScroll = true;
    DebugLinesModel _rows;
};
