#pragma once

#include "app_export.h"
#include "models/whois_info.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One WHOIS answer on its way to the WHOIS dialog.
class APP_EXPORT WhoisRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString nick READ nick CONSTANT)
public:
    WhoisRecord() = default;
    explicit WhoisRecord(const WhoisInfo& info)
        : _info(info)
    {
    }
    QString nick() const { return _info.nick(); }
    const WhoisInfo& info() const { return _info; }

private:
    WhoisInfo _info;
};

// One line of the dialog's body: a section title or a labelled value.
class APP_EXPORT WhoisRow {
    Q_GADGET
    QML_ANONYMOUS
    // "section" or "row".
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    // The section's title, or the row's label (without the colon).
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    // The Material icon beside a row.
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    // How the value is coloured: "" (plain), "success" or "warning".
    Q_PROPERTY(QString tone MEMBER tone CONSTANT)
public:
    QString kind;
    QString label;
    QString value;
    QString icon;
    QString tone;

    bool isSection() const { return kind == QLatin1String("section"); }
    bool operator==(const WhoisRow&) const = default;
};

Q_DECLARE_METATYPE(WhoisRecord)
Q_DECLARE_METATYPE(WhoisRow)
