#pragma once

// The own-nick style sheet "Formato IRC": how the own nick is drawn for
// everyone (colour, letter-by-letter colouring, bold, aura). Every control
// writes the notification settings at once; the colour and the aura are
// also published to the network by the settings themselves. The only state
// of its own is the colour being mixed with the R/G/B sliders, taken from
// the stored colour each time the sheet opens and never stored by itself.

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class ProviderScope;

// One aura tile of the sheet.
class NickStyleAuraTile {
    Q_GADGET
    QML_ANONYMOUS
    // The aura's stored name.
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    // Empty for the aura without an emoji.
    Q_PROPERTY(QString emoji MEMBER emoji CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    QString id;
    QString label;
    QString emoji;
    QColor color;
    bool operator==(const NickStyleAuraTile&) const = default;
};

class APP_EXPORT NickStyleSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer")

    // The preview: the own nick ("TuNick" without one) in its colour; an
    // invalid colour means automatic (the theme's primary colour).
    Q_PROPERTY(QString previewNick READ previewNick NOTIFY settingsChanged)
    Q_PROPERTY(QColor nickColor READ nickColor NOTIFY settingsChanged)
    Q_PROPERTY(QString previewAuraEmoji READ previewAuraEmoji NOTIFY settingsChanged)
    Q_PROPERTY(bool letterColors READ letterColors NOTIFY settingsChanged)
    Q_PROPERTY(bool nickBold READ nickBold NOTIFY settingsChanged)
    // The swatches: "Auto", then the 40 palette colours (swatchColors);
    // selectedSwatch is the palette index, -1 for none (automatic or a
    // custom colour).
    Q_PROPERTY(bool autoSelected READ autoSelected NOTIFY settingsChanged)
    Q_PROPERTY(int selectedSwatch READ selectedSwatch NOTIFY settingsChanged)
    Q_PROPERTY(QList<QColor> swatchColors READ swatchColors CONSTANT)
    // The colour being mixed, 0..255 each.
    Q_PROPERTY(int customRed READ customRed WRITE setCustomRed NOTIFY customColorChanged)
    Q_PROPERTY(int customGreen READ customGreen WRITE setCustomGreen NOTIFY customColorChanged)
    Q_PROPERTY(int customBlue READ customBlue WRITE setCustomBlue NOTIFY customColorChanged)
    Q_PROPERTY(QColor customColor READ customColor NOTIFY customColorChanged)
    // The aura tiles in the fixed aura order; selectedAura is the tile of
    // the stored aura, -1 for an unknown id.
    Q_PROPERTY(QList<NickStyleAuraTile> auras READ auras CONSTANT)
    Q_PROPERTY(int selectedAura READ selectedAura NOTIFY settingsChanged)

public:
    // The preview's nick when the own nick is not known.
    static inline const QString kPlaceholderNick = QStringLiteral("TuNick");
    // The colour the sliders start from when the stored colour gives none.
    static constexpr QRgb kDefaultCustomColor = 0xFF6BCB77;

    explicit NickStyleSheetState(ProviderScope& scope, QObject* parent = nullptr);

    // The palette index a stored colour names; -1 for none, a custom colour
    // or anything else.
    static int swatchIndexFor(std::optional<qint64> nickColor);
    // The index in the aura order of the aura with exactly this id; -1 when
    // no aura has it.
    static int auraIndexFor(const QString& auraId);
    // The stored value of a mixed colour: opaque 0xFFRRGGBB.
    static qint64 customColorValue(int red, int green, int blue);
    // The R/G/B the sliders start from for a stored colour.
    static std::array<int, 3> slidersFor(std::optional<qint64> nickColor);

    QString previewNick() const;
    QColor nickColor() const;
    QString previewAuraEmoji() const;
    bool letterColors() const;
    bool nickBold() const;
    bool autoSelected() const;
    int selectedSwatch() const;
    QList<QColor> swatchColors() const;
    int customRed() const { return _custom[0]; }
    int customGreen() const { return _custom[1]; }
    int customBlue() const { return _custom[2]; }
    QColor customColor() const;
    QList<NickStyleAuraTile> auras() const;
    int selectedAura() const;

    // Dragging a slider: the mixed colour changes, nothing is stored.
    void setCustomRed(int value) { _setCustom(0, value); }
    void setCustomGreen(int value) { _setCustom(1, value); }
    void setCustomBlue(int value) { _setCustom(2, value); }

    // The toolbar button: the sliders start from the stored colour and the
    // sheet shows.
    Q_INVOKABLE void open();
    // "Auto" and "Color por defecto".
    Q_INVOKABLE void chooseAutomaticColor();
    // A palette swatch; an index outside the palette does nothing.
    Q_INVOKABLE void chooseSwatch(int index);
    // A slider released or "Usar este color": stores the mixed colour.
    Q_INVOKABLE void applyCustomColor();
    Q_INVOKABLE void setLetterColors(bool on);
    Q_INVOKABLE void setNickBold(bool on);
    // An aura tile; an index outside the auras does nothing.
    Q_INVOKABLE void chooseAura(int index);
    // "Quitar aura".
    Q_INVOKABLE void removeAura();

signals:
    // The stored style or the own nick changed.
    void settingsChanged();
    void customColorChanged();
    void openRequested();

private:
    void _setCustom(int channel, int value);

    ProviderScope& _scope;
    std::array<int, 3> _custom { 255, 255, 255 };
};
