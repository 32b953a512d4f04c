#pragma once

// Which drawn backdrop lies behind the messages and where a brand logo
// comes from. The chat screen names the backdrop ("lumenfall", "corvane",
// "ascii", or nothing when there is none); the two brand themes show their
// logo from the deployment's address, any other theme the network's name
// as an ASCII-art banner. The logos are fetched like every remote picture
// of the interface (through the application's checked network access).

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT BrandBackdropState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY viewChanged)
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    // The logo to load; empty unless a brand backdrop is shown.
    Q_PROPERTY(QUrl logoUrl READ logoUrl NOTIFY viewChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth CONSTANT)

public:
    enum class View {
        None,
        Ascii,
        Lumenfall,
        Corvane
    };
    Q_ENUM(View)

    // Brand logos are decoded at most this wide, whatever their size.
    static constexpr int kLogoDecodeWidth = 1920;

    using QObject::QObject;

    static View viewFor(const QString& kind);
    // From the deployment's settings.
    static QUrl logoUrlFor(View view);

    QString kind() const { return _kind; }
    void setKind(const QString& kind);
    View view() const { return viewFor(_kind); }
    QUrl logoUrl() const { return logoUrlFor(view()); }
    int decodeWidth() const { return kLogoDecodeWidth; }

signals:
    void viewChanged();

private:
    QString _kind;
};
